#pragma once
// The settings: a gear on the HUD opens a panel with switches for music, sounds and
// vibration, which work through the feedback registries' own toggles, for a sharp screen
// (the phone's full pixel density, which costs a weak phone its frame rate) and for reduced
// motion (see game/core/reduced_motion.h), for large text, and a button that steps through the
// languages (see game/ui/texts.h). The player's choices are
// kept in the save under keys of our own and applied when the game starts. While the panel is
// open the game is paused; while the game is paused for any reason (the panel, a window in the
// background) the "paused" label shows, and each pause flushes the save.

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/graphics.h"

namespace game {

class SettingsPanel final : public eng::Cloneable<SettingsPanel, eng::Behaviour> {
public:
    static constexpr const char* kMusicKey = "settings.musicOn";
    static constexpr const char* kSoundsKey = "settings.soundsOn";
    static constexpr const char* kVibrationKey = "settings.vibrationOn";
    static constexpr const char* kSharpScreenKey = "settings.sharpScreenOn";
    // The reduced-motion key is ReducedMotion::kKey.

    eng::Ref<eng::UiButton> gearButton;  // opens the panel
    eng::Ref<eng::Object> panel;         // shown while open
    eng::Ref<eng::UiButton> closeButton; // closes it
    eng::Ref<eng::UiButton> musicToggle;
    eng::Ref<eng::UiButton> soundsToggle;
    eng::Ref<eng::UiButton> vibrationToggle;
    eng::Ref<eng::UiButton> sharpScreenToggle;
    eng::Ref<eng::UiButton> reducedMotionToggle;
    eng::Ref<eng::UiButton> largeTextToggle;
    eng::Ref<eng::UiButton> languageButton; // each tap: the next language
    eng::Ref<eng::UiLabel> musicState;      // "On" or "Off" on each switch
    eng::Ref<eng::UiLabel> soundsState;
    eng::Ref<eng::UiLabel> vibrationState;
    eng::Ref<eng::UiLabel> sharpScreenState;
    eng::Ref<eng::UiLabel> reducedMotionState;
    eng::Ref<eng::UiLabel> largeTextState;
    eng::Ref<eng::UiLabel> languageState; // the language's own name
    eng::Ref<eng::Object> pausedLabel;    // shown while the game is paused
    // Catalogue keys of the switches' two states.
    std::string onText = "settings.on";
    std::string offText = "settings.off";
    // The colour of a switch's own image (on the toggle's object) for each state.
    eng::Color onColor{0.263f, 0.757f, 0.353f, 1};
    eng::Color offColor{0.678f, 0.71f, 0.741f, 1};

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void onDestroy() override;

    void Open();
    void Close();
    bool isOpen() const;
    void ToggleMusic();
    void ToggleSounds();
    void ToggleVibration();
    void ToggleSharpScreen();
    void ToggleReducedMotion();
    void ToggleLargeText();
    void NextLanguage();

    // What the feedback registries say now (all on without a GameManager).
    static bool musicOn();
    static bool soundsOn();
    static bool vibrationOn();
    bool sharpScreenOn();

private:
    void refresh();
    void onPauseChanged(bool paused);
    int pauseListener_ = 0;
};

} // namespace game
