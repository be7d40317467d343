// Every text of the town, laid out with the game's font on the screens players have (small and
// large phones, the desktop window, landscape monitors), in every language and at both text
// sizes: each stays inside its box, wrapping or shrinking where it must, and every HUD text
// stays on screen. With SCRAP_SHOTS_DIR set it also leaves pictures of the tutorial's first
// step, the upgrade cards and the settings there, for each language, size and screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/scene/font_service.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/text_fit.h"
#include "game/core/game_manager.h"
#include "game/economy/upgrade_btn.h"
#include "game/economy/upgrade_panel.h"
#include "game/ui/guide.h"
#include "game/ui/in_game_panel.h"
#include "game/ui/on_foot_guide.h"
#include "game/ui/settings_panel.h"
#include "game/ui/texts.h"
#include "game/ui/tutorial_controller.h"
#include "game/ui/tutorial_hint.h"
#include "game/ui/ui_controller.h"
#include "tests/game/town_fixture.h"

namespace game {
namespace {

struct Screen {
    int width, height;
};
constexpr Screen kScreens[] = {{320, 568}, {390, 844}, {540, 960}, {1280, 720}, {1920, 1080}};

class TextsFit : public test::PlayedTown {
protected:
    // The box a label draws into: its own rectangle, or the nearest one above it, or its canvas.
    static eng::UiBox boxOf(const eng::UiLabel& label, bool& screenBox, eng::UiBox& onScreen) {
        for (const eng::Transform* t = &label.transform(); t; t = t->parent()) {
            if (const eng::UiRect* r = t->object().getComponent<eng::UiRect>()) {
                screenBox = r->canvas() && r->canvas()->mode == eng::UiCanvasMode::Screen;
                onScreen = r->screenBox();
                return r->box();
            }
            if (const eng::UiCanvas* c = t->object().getComponent<eng::UiCanvas>()) {
                screenBox = false;
                return c->rootBox();
            }
        }
        screenBox = false;
        return {};
    }

    // Lays the town out and checks every label that shows a text now; returns how many it looked at.
    int checkAll(const Screen& s, const std::string& set) {
        eng::UiDrawList list;
        ui().buildDrawList(list);
        const eng::TextMeasurer& measurer = ui().textMeasurer();
        int looked = 0;
        for (eng::UiLabel* label : engine.scene().findAll<eng::UiLabel>()) {
            if (!label->isActiveAndEnabled() || label->text.empty() || label->drawnFontSize() <= 0) continue;
            bool screen = false;
            eng::UiBox onScreen;
            const eng::UiBox box = boxOf(*label, screen, onScreen);
            const std::string where = label->object().name() + " \"" + label->text + "\" at " +
                                      std::to_string(s.width) + "x" + std::to_string(s.height) + " (" + set +
                                      ")";
            ++looked;
            EXPECT_TRUE(eng::textFits(measurer, label->text, label->drawnFontSize(), box.size, label->wrap))
                << where << ": "
                << measurer.measure(label->text, label->drawnFontSize(), label->wrap ? box.size.x : 0).x
                << " wide in a box of " << box.size.x << " x " << box.size.y;
            // Legible: never below a third of the size it was made at (the fit's floor).
            if (screen) {
                EXPECT_GE(onScreen.min.x, -0.5f) << where;
                EXPECT_GE(onScreen.min.y, -0.5f) << where;
                EXPECT_LE(onScreen.max().x, s.width + 0.5f) << where;
                EXPECT_LE(onScreen.max().y, s.height + 0.5f) << where;
            }
        }
        return looked;
    }

    void picture(const Screen& s, const std::string& set) {
#ifdef SCRAP_HAVE_OFFSCREEN
        if (shotsDir.empty()) return;
        if (!sized || sizedW != s.width || sizedH != s.height) {
            sized.reset();
            sized = eng::OffscreenView::create(engine, s.width, s.height);
            sizedW = s.width;
            sizedH = s.height;
        }
        if (!sized) return;
        std::string error;
        EXPECT_TRUE(sized->saveScreenshot((shotsDir / ("texts_" + std::to_string(s.width) + "x" +
                                                       std::to_string(s.height) + "_" + set + ".png"))
                                              .string(),
                                          &error))
            << error;
        ui().setScreen({float(s.width), float(s.height)});
#endif
    }

#ifdef SCRAP_HAVE_OFFSCREEN
    std::unique_ptr<eng::OffscreenView> sized;
    int sizedW = 0, sizedH = 0;
#endif
};

TEST_F(TextsFit, EveryTextOfTheTownStaysInsideItsBoxAndOnScreenAtEverySize) {
    eng::useGameFontForUi(engine);
    if (const char* dir = std::getenv("SCRAP_SHOTS_DIR"); dir && *dir) {
        shotsDir = dir;
        std::filesystem::create_directories(shotsDir);
    }
    store.setInt(TutorialController::kStepKey, 6);
    store.setInt("playerMoneyAmount", 9999999);
    loadTown();
    runner.stepFrames(3);
    InGamePanel& hud = *UIController::instance->inGamePanel;
    const TutorialHint* hint = engine.scene().findAll<TutorialHint>().front();
    TutorialController& tutorial = *TutorialController::instance;

    Texts& texts = Texts::of(engine);
    for (int language = 0; language < Texts::languageCount(); ++language)
        for (const bool large : {false, true}) {
            ASSERT_TRUE(texts.setLanguage(Texts::languageAt(language)));
            texts.setLargeText(large);
            const std::string in = std::string(texts.language()) + (large ? "_large" : "");
            SCOPED_TRACE(in);
            for (const Screen& s : kScreens) {
                SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
                ui().setScreen({float(s.width), float(s.height)});

                // The HUD with the largest balance and a full truck, under each of the tutorial's lines.
                hud.UpdateMoneyCountTxt(9999999);
                hud.wood_MaterialHudBox->object().setActive(true);
                hud.wood_MaterialHudBox->countTxt->setText("12 / 12");
                for (int step = 0; !hint->hintFor(step).empty(); ++step) {
                    tutorial.activeTutorialIndex = step;
                    runner.stepFrames(1);
                    EXPECT_GT(checkAll(s, in + "_hint" + std::to_string(step)), 3);
                    if (step == 0) picture(s, in + "_hint0");
                }
                // The banner's other lines: the buy step short of money, and every line of the guide.
                std::vector<std::string> more{hint->shortOfMoney};
                for (const Guide* guide : engine.scene().findAll<Guide>())
                    more.insert(more.end(), guide->lines.begin(), guide->lines.end());
                for (const OnFootGuide* onFoot : engine.scene().findAll<OnFootGuide>())
                    more.push_back(onFoot->backToTruck);
                for (const std::string& key : more) {
                    hint->label->setText(
                        std::string(texts.get(key))); // laid out at once, before the hint's next frame
                    EXPECT_GT(checkAll(s, in + "_line"), 3) << key;
                }
                tutorial.activeTutorialIndex = 6;

                // The upgrade panel, with each line's longest level and price.
                UpgradePanel& panel = *hud.upgradePanel;
                panel.object().setActive(true);
                runner.stepSeconds(0.5); // past the cards' punch as they open
                const std::string lv = "   " + std::string(texts.get("upgrade.lv")) + "4";
                for (const eng::Ref<UpgradeBtn>& b : panel.upgradeBtnsList) {
                    b->lvlTxt->setText(lv);
                    b->priceTxt->setText(b->upgradeType == GameController::UpgradeTypes::Level
                                             ? std::string(texts.get("upgrade.max"))
                                             : "1200");
                }
                EXPECT_GT(checkAll(s, in + "_upgrades"), 9);
                picture(s, in + "_upgrades");
                panel.object().setActive(false);

                // The settings, over the paused game.
                SettingsPanel* settings = engine.scene().findAll<SettingsPanel>().front();
                settings->Open();
                runner.stepFrames(1);
                EXPECT_GT(checkAll(s, in + "_settings"), 8);
                picture(s, in + "_settings");
                settings->Close();
                runner.stepFrames(1);
            }
        }
}

} // namespace
} // namespace game
