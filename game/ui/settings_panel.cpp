/*
 * Runs the settings panel as a thin layer over state kept elsewhere: the GameManager's audio and
 * haptic managers, DisplaySettings, ReducedMotion and Texts. awake wires the buttons and loads
 * motion and texts, start applies the saved switches, and from then on each tap changes the
 * owner's state, has it saved and calls refresh, which reads it all back. The panel keeps no copy
 * of a switch, so what it shows cannot drift from what is in force. Opening and closing also set
 * and clear the Menu reason for the engine's pause.
 */
#include "game/ui/settings_panel.h"

#include "engine/scene/display.h"
#include "engine/scene/engine.h"
#include "game/core/game_manager.h"
#include "game/core/reduced_motion.h"
#include "game/core/save_system_manager.h"
#include "game/economy/upgrade_btn.h"
#include "game/ui/local_text.h"
#include "game/ui/texts.h"
#include "game/ui/tutorial_hint.h"

namespace game {

namespace {
using Pause = eng::Engine::PauseReason;

// Null while there is no GameManager, so callers test the result before using it.
GameManager* manager() {
    return GameManager::instance.get();
}

// Skips a button the scene left out. The lambda holds a Ref and tests it at the click, because the
// button may outlive the panel.
void listen(eng::Ref<eng::UiButton>& button, eng::Ref<SettingsPanel> self, void (SettingsPanel::*op)()) {
    if (button)
        button->onClick.addListener([self, op] {
            if (self) (self.get()->*op)();
        });
}
} // namespace

// Without a manager the left side of the || is already true and the null pointer is never
// followed. Audio stores "muted" and is negated here; haptics stores "enabled" and is not.
bool SettingsPanel::musicOn() {
    return !manager() || !manager()->audioManager.MusicMuted;
}
bool SettingsPanel::soundsOn() {
    return !manager() || !manager()->audioManager.SoundMuted;
}
bool SettingsPanel::vibrationOn() {
    return !manager() || manager()->hapticManager.hapticsEnabled;
}
bool SettingsPanel::sharpScreenOn() {
    return engine().service<eng::DisplaySettings>().fullResolution;
}

void SettingsPanel::awake() {
    const eng::Ref<SettingsPanel> self(this);
    listen(gearButton, self, &SettingsPanel::Open);
    listen(closeButton, self, &SettingsPanel::Close);
    listen(musicToggle, self, &SettingsPanel::ToggleMusic);
    listen(soundsToggle, self, &SettingsPanel::ToggleSounds);
    listen(vibrationToggle, self, &SettingsPanel::ToggleVibration);
    listen(sharpScreenToggle, self, &SettingsPanel::ToggleSharpScreen);
    listen(reducedMotionToggle, self, &SettingsPanel::ToggleReducedMotion);
    listen(largeTextToggle, self, &SettingsPanel::ToggleLargeText);
    listen(languageButton, self, &SettingsPanel::NextLanguage);
    // Before any start, so nothing that moves at start moves the old way.
    ReducedMotion::of(engine()).load(engine());
    // reload rather than load: Texts is an engine service and may have been read already, in which
    // case load would return at once.
    Texts::of(engine()).reload();
}

// The listener hears only of later changes, so the label is also set by hand here, for a pause
// that began before the panel was enabled.
void SettingsPanel::onEnable() {
    const eng::Ref<SettingsPanel> self(this);
    pauseListener_ = engine().addPauseListener([self](bool paused) {
        if (self) self.get()->onPauseChanged(paused);
    });
    if (pausedLabel) pausedLabel->setActive(engine().paused());
}

// Clearing the id tells onDestroy that the listener is already gone.
void SettingsPanel::onDisable() {
    engine().removePauseListener(pauseListener_);
    pauseListener_ = 0;
    // A panel that goes away must not leave the game frozen behind it.
    engine().setPaused(Pause::Menu, false);
}

void SettingsPanel::onDestroy() {
    if (pauseListener_) engine().removePauseListener(pauseListener_);
}

// The registries start with everything on; a stored "off" flips the one switch it names.
void SettingsPanel::start() {
    if (GameManager* gm = manager()) {
        // The managers offer only a flip, so the current state is checked first: flipping music
        // that is already muted would turn it on against a stored "off".
        if (!SaveSystemManager::LoadField(kMusicKey, true) && !gm->audioManager.MusicMuted)
            gm->audioManager.ToggleMusic();
        if (!SaveSystemManager::LoadField(kSoundsKey, true) && !gm->audioManager.SoundMuted)
            gm->audioManager.ToggleSounds();
        // DisableVibration serves as the flip in ToggleVibration as well, hence the same check
        // that haptics are still on.
        if (!SaveSystemManager::LoadField(kVibrationKey, true) && gm->hapticManager.hapticsEnabled)
            gm->hapticManager.DisableVibration();
    }
    // A plain flag, so it is assigned outright, and it needs no GameManager. Unlike the three
    // switches above, it is off when nothing is saved.
    engine().service<eng::DisplaySettings>().fullResolution =
        SaveSystemManager::LoadField(kSharpScreenKey, false);
    // A panel the scene starts open never went through Open, so its pause is set here.
    if (panel && panel->activeSelf()) engine().setPaused(Pause::Menu, true);
    refresh();
}

// Without a panel nothing happens at all: pausing would stop the game with nothing on the screen
// to close.
void SettingsPanel::Open() {
    if (!panel) return;
    panel->setActive(true);
    if (gearButton) gearButton->object().setActive(false);
    refresh();
    engine().setPaused(Pause::Menu, true);
}

// No early return, so the Menu pause is lifted even without a panel. Calling it on a closed panel
// is fine, and TownTravel does so before it leaves.
void SettingsPanel::Close() {
    if (panel) panel->setActive(false);
    if (gearButton) gearButton->object().setActive(true);
    engine().setPaused(Pause::Menu, false);
}

bool SettingsPanel::isOpen() const {
    return panel && panel->activeInHierarchy();
}

// The flip comes first, then the save: what is stored is the manager's answer afterwards, not a
// guess at it.
void SettingsPanel::ToggleMusic() {
    if (GameManager* gm = manager()) gm->audioManager.ToggleMusic();
    SaveSystemManager::SaveField(kMusicKey, musicOn());
    refresh();
}

void SettingsPanel::ToggleSounds() {
    if (GameManager* gm = manager()) gm->audioManager.ToggleSounds();
    SaveSystemManager::SaveField(kSoundsKey, soundsOn());
    refresh();
}

void SettingsPanel::ToggleVibration() {
    if (GameManager* gm = manager()) gm->hapticManager.DisableVibration();
    SaveSystemManager::SaveField(kVibrationKey, vibrationOn());
    refresh();
}

void SettingsPanel::ToggleSharpScreen() {
    bool& full = engine().service<eng::DisplaySettings>().fullResolution;
    full = !full;
    SaveSystemManager::SaveField(kSharpScreenKey, full);
    refresh();
}

// No SaveField here, as the key belongs to ReducedMotion.
void SettingsPanel::ToggleReducedMotion() {
    ReducedMotion& motion = ReducedMotion::of(engine());
    motion.set(!motion.on());
    refresh();
}

// setLargeText saves the choice and rescales the texts itself; only the switch is left to redraw.
void SettingsPanel::ToggleLargeText() {
    Texts& texts = Texts::of(engine());
    texts.setLargeText(!texts.largeText());
    refresh();
}

void SettingsPanel::NextLanguage() {
    Texts::of(engine()).nextLanguage();
    refresh();
    // The game stands still behind the card, so what shows a text reads it again now, not at
    // its next frame: the town behind the card speaks the new language at once.
    for (LocalText* text : engine().scene().findAll<LocalText>())
        text->show();
    for (TutorialHint* hint : engine().scene().findAll<TutorialHint>())
        hint->show();
    if (GameManager::instance)
        for (UpgradeBtn* button : engine().scene().findAll<UpgradeBtn>())
            button->SetUpBtn();
}

// Label and image are handled apart, so a switch may lack either one. The On and Off words are
// looked up on each call, which is how they follow a change of language.
void SettingsPanel::refresh() {
    Texts& texts = Texts::of(engine());
    auto show = [&](eng::Ref<eng::UiButton>& toggle, eng::Ref<eng::UiLabel>& label, bool on) {
        if (label) label->setText(std::string(texts.get(on ? onText : offText)));
        if (toggle)
            if (auto* image = toggle->object().getComponent<eng::UiImage>())
                image->setColor(on ? onColor : offColor);
    };
    show(musicToggle, musicState, musicOn());
    show(soundsToggle, soundsState, soundsOn());
    show(vibrationToggle, vibrationState, vibrationOn());
    show(sharpScreenToggle, sharpScreenState, sharpScreenOn());
    show(reducedMotionToggle, reducedMotionState, ReducedMotion::of(engine()).on());
    show(largeTextToggle, largeTextState, texts.largeText());
    if (languageState) languageState->setText(std::string(texts.get("language.name")));
}

// Called with true when a pause begins and false when it ends; only the beginning flushes the
// save.
void SettingsPanel::onPauseChanged(bool paused) {
    if (pausedLabel) pausedLabel->setActive(paused);
    if (paused) SaveSystemManager::Flush();
}

} // namespace game
