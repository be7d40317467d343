// The game's languages: catalogues that agree on their keys, the system's language at the first
// start, the settings' language button relabelling the town at once and for good, and the log
// and analytics that read the same whatever the player reads.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/locale.h"
#include "game/core/game_manager.h"
#include "game/economy/upgrade_btn.h"
#include "game/economy/upgrade_panel.h"
#include "game/ui/guide.h"
#include "game/ui/in_game_panel.h"
#include "game/ui/local_text.h"
#include "game/ui/on_foot_guide.h"
#include "game/ui/settings_panel.h"
#include "game/ui/texts.h"
#include "game/ui/tutorial_controller.h"
#include "game/ui/tutorial_hint.h"
#include "game/ui/ui_controller.h"
#include "tests/game/town_fixture.h"

namespace game {
namespace {

namespace fs = std::filesystem;
// The order is part of the check: the catalogue test compares this list with Texts::languageAt
// index by index, and the language button is expected to step in the same order. A language added
// to the game needs its place here as well as its file.
const std::vector<std::string> kLanguages = {"en", "es", "de", "fr", "pt-BR", "ru"};

// Reads the catalogues straight from the content directory, so tests can compare them with what
// Texts serves. The file's stem becomes the language code, so pt-BR.json is stored under "pt-BR".
// The map sorts by code, which keeps the result independent of directory order. Malformed JSON
// makes parse throw, and the calling test fails.
std::map<std::string, nlohmann::json> catalogueFiles() {
    std::map<std::string, nlohmann::json> out;
    for (const auto& entry : fs::directory_iterator(test::contentDir() / "lang")) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        out[entry.path().stem().string()] = nlohmann::json::parse(in);
    }
    return out;
}

class TownTexts : public test::PlayedTown {
protected:
    Texts& texts() { return Texts::of(engine); }
    eng::Object& find(const char* name) {
        eng::Object* o = engine.scene().find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    SettingsPanel& settings() { return *engine.scene().findAll<SettingsPanel>().front(); }
    // The settings card's title.
    std::string title() {
        // Found by path below the panel, so moving or renaming Card or Title breaks the lookup. A
        // missing object gives "(none)", which then shows up as a plain mismatch in the test.
        const eng::Transform* t = settings().panel->transform().find("Card/Title");
        return t ? t->object().getComponent<eng::UiLabel>()->text : "(none)";
    }
    // Stands for the next start of the game: scene 1 is loaded again on the same engine while the
    // store keeps what was saved. Look scene objects up again afterwards, as settings() does on
    // each call. A failed ASSERT here leaves only this helper, not the test that called it.
    void restart() {
        auto error = engine.loadSceneNow(1);
        ASSERT_FALSE(error) << *error;
        runner.stepFrames(2);
    }
};

// Each file holds exactly English's keys, each with a text, and the game reads what the files say.
TEST_F(TownTexts, EveryCatalogueHasEveryKeyAndNoOther) {
    const std::map<std::string, nlohmann::json> files = catalogueFiles();
    std::set<std::string> codes;
    for (const auto& [code, _] : files)
        codes.insert(code);
    // Compared as sets, so a missing file and an extra one both fail, whatever their order. The
    // order is checked at the end of the test.
    EXPECT_EQ(codes, std::set<std::string>(kLanguages.begin(), kLanguages.end()));
    ASSERT_TRUE(files.count("en"));
    std::set<std::string> keys;
    for (const auto& [key, _] : files.at("en").items())
        keys.insert(key);
    loadTown();
    for (const auto& [code, file] : files) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(file.is_object());
        // Keys are checked in both directions. This loop finds keys the language lacks, and the
        // loop over the file's own items finds keys that English lacks.
        for (const std::string& key : keys)
            EXPECT_TRUE(file.contains(key)) << code << ".json lacks \"" << key << "\"";
        // texts().get answers in the current language, so the language must be switched before
        // this file's texts are compared.
        ASSERT_TRUE(texts().setLanguage(code));
        for (const auto& [key, text] : file.items()) {
            EXPECT_TRUE(keys.count(key)) << code << ".json has \"" << key << "\", which en.json has not";
            ASSERT_TRUE(text.is_string()) << key;
            EXPECT_FALSE(text.get<std::string>().empty()) << key;
            // rfind with position 0 can match only at the very start, so this is a prefix test:
            // "page.title" gives 0 and is taken, while "homepage.title" gives npos and goes on to
            // the comparison below.
            if (key.rfind("page.", 0) == 0) {
                EXPECT_FALSE(texts().has(key)) << key << ": the web page's, not built into the game";
                continue;
            }
            EXPECT_EQ(texts().get(key), text.get<std::string>())
                << key << ": the build's table is not the file";
        }
    }
    EXPECT_EQ(Texts::languageCount(), static_cast<int>(kLanguages.size()));
    for (int i = 0; i < Texts::languageCount(); ++i)
        EXPECT_EQ(Texts::languageAt(i), kLanguages[i]) << "the settings' order";
}

// Every key the town shows, from its labels and its lines, is in the catalogues.
TEST_F(TownTexts, EveryKeyTheTownNamesIsInTheCatalogues) {
    loadTown();
    std::vector<std::string> keys;
    // Shown or hidden: the finish card and the settings card wait hidden.
    std::vector<const eng::Transform*> open(engine.scene().roots().begin(), engine.scene().roots().end());
    // Walks the whole tree with its own stack: the last transform is taken off and its children
    // are put on. No active flag is looked at, which is how hidden cards are reached. The visiting
    // order doesn't matter, because keys are only gathered, repeats included.
    while (!open.empty()) {
        const eng::Transform* t = open.back();
        open.pop_back();
        if (const LocalText* text = t->object().getComponent<LocalText>()) keys.push_back(text->key);
        for (const eng::Transform* child : t->children())
            open.push_back(child);
    }
    // The tutorial and the guides hold their keys in their own fields and not in LocalText
    // components, so the walk above can't find them and they are added here.
    for (const TutorialHint* h : engine.scene().findAll<TutorialHint>()) {
        keys.insert(keys.end(), h->hints.begin(), h->hints.end());
        keys.push_back(h->shortOfMoney);
    }
    for (const Guide* g : engine.scene().findAll<Guide>())
        keys.insert(keys.end(), g->lines.begin(), g->lines.end());
    for (const OnFootGuide* g : engine.scene().findAll<OnFootGuide>())
        keys.push_back(g->backToTruck);
    keys.push_back(settings().onText);
    keys.push_back(settings().offText);
    // Guards against an empty pass: if the walk or the lookups found nothing, the loop below would
    // check nothing and succeed.
    EXPECT_GT(keys.size(), 30u);
    for (const std::string& key : keys)
        EXPECT_TRUE(texts().has(key)) << "\"" << key << "\"";
    // The streamed message is evaluated only when the expectation fails, so front() is never
    // called on an empty list.
    EXPECT_TRUE(problems().empty()) << problems().front();
}

TEST(Texts, TheSystemsLanguageTagFindsTheGamesLanguage) {
    // Pairs of system tag and expected code. Case, "-" or "_", the region, the encoding and the
    // modifier must not matter: "de_AT.UTF-8@euro" gives "de". Every Portuguese tag here, pt_PT
    // included, gives "pt-BR", the one Portuguese catalogue. Tags with no catalogue, an empty tag
    // and a bare "-" fall back to "en".
    const std::pair<const char*, const char*> cases[] = {{"pt-BR", "pt-BR"}, {"pt_PT.UTF-8", "pt-BR"},
                                                         {"PT-br", "pt-BR"}, {"de_AT.UTF-8@euro", "de"},
                                                         {"es-419", "es"},   {"fr", "fr"},
                                                         {"ru-RU", "ru"},    {"en_GB.UTF-8", "en"},
                                                         {"C", "en"},        {"POSIX", "en"},
                                                         {"", "en"},         {"zh-CN", "en"},
                                                         {"C.UTF-8", "en"},  {"-", "en"}};
    for (const auto& [tag, code] : cases)
        EXPECT_EQ(Texts::match(tag), code) << "\"" << tag << "\"";
}

// What is saved wins; with nothing saved (or a code the game lacks) the system's language is
// taken and kept; with no report the game speaks English and writes nothing.
TEST_F(TownTexts, TheFirstStartSpeaksTheSystemsLanguageAndTheSaveWins) {
    // In saved, nullopt means nothing is stored before the start, in wish that the system reports
    // no language, and in savedAfter that the key must still be absent. With "xx" saved and no
    // wish, the game speaks English yet leaves "xx" in the store, while zh-CN with nothing saved
    // does write "en".
    struct Case {
        std::optional<std::string> saved, wish;
        const char* language;
        std::optional<std::string> savedAfter;
        const char* title; // the settings card's title
    } cases[] = {
        {std::nullopt, std::nullopt, "en", std::nullopt, "Settings"},
        {std::nullopt, "fr-CA", "fr", "fr", "Réglages"},
        {std::nullopt, "pt_BR.UTF-8", "pt-BR", "pt-BR", "Configurações"},
        {std::nullopt, "zh-CN", "en", "en", "Settings"},
        {"de", "ru-RU", "de", "de", "Einstellungen"},
        {"xx", std::nullopt, "en", "xx", "Settings"},
        {"xx", "es-MX", "es", "es", "Ajustes"},
    };
    loadTown();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.saved.value_or("-")) + " saved, system " + c.wish.value_or("-"));
        // Clears what the previous case saved. The store and the reported language must both be
        // set before restart(), since the choice is made as the scene starts.
        store.deleteAll();
        if (c.saved) store.setString(Texts::kLanguageKey, *c.saved);
        engine.service<eng::LanguagePreference>().language = c.wish;
        restart();
        EXPECT_EQ(texts().language(), c.language);
        // hasKey is asked first so that an absent key compares as nullopt. Reading with a default
        // alone would make it look like a saved empty string.
        EXPECT_EQ(store.hasKey(Texts::kLanguageKey) ? std::optional(store.getString(Texts::kLanguageKey, ""))
                                                    : std::nullopt,
                  c.savedAfter);
        settings().Open();
        runner.stepFrame();
        EXPECT_EQ(title(), c.title);
        settings().Close();
    }
}

// The language button steps through every language; the open card, the tutorial's line and the
// upgrade cards read the new one at once, and it is kept over a restart.
TEST_F(TownTexts, TheLanguageButtonRelabelsTheTownAndIsKept) {
    store.setInt(TutorialController::kStepKey, 0);
    loadTown();
    runner.stepFrames(2);
    // This label belongs to the scene loaded above, so it is read only before the restart further
    // down.
    const eng::UiLabel& hint = *engine.scene().findAll<TutorialHint>().front()->label;
    EXPECT_EQ(hint.text, "Drive over the cash");
    settings().Open();
    runner.stepFrame();
    EXPECT_EQ(settings().languageState->text, "English");
    settings().NextLanguage();
    runner.stepFrame();
    EXPECT_EQ(texts().language(), "es");
    EXPECT_EQ(store.getString(Texts::kLanguageKey, ""), "es");
    EXPECT_EQ(settings().languageState->text, "Español");
    EXPECT_EQ(title(), "Ajustes");
    EXPECT_EQ(settings().musicState->text, "Sí");
    EXPECT_EQ(hint.text, "Pasa por encima del dinero");
    settings().Close();

    restart();
    EXPECT_EQ(texts().language(), "es");
    UpgradePanel& panel = *UIController::instance->inGamePanel->upgradePanel;
    panel.object().setActive(true);
    runner.stepFrame();
    EXPECT_EQ(panel.upgradeBtnsList.front()->upgradeStatusTxt->text, "Velocidad");
    EXPECT_EQ(panel.upgradeBtnsList.front()->lvlTxt->text, "   Nv.0");
    panel.object().setActive(false);

    // Starts from the current "es" and presses once for each language, so six presses give seven
    // entries. The last must be "es" again, and the step from "ru" to "en" shows the wrap at the
    // end of the list.
    std::vector<std::string> seen = {"es"};
    for (int i = 0; i < Texts::languageCount(); ++i) {
        settings().NextLanguage();
        seen.emplace_back(texts().language());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"es", "de", "fr", "pt-BR", "ru", "en", "es"}))
        << "round the list";
    EXPECT_FALSE(texts().setLanguage("xx"));
    EXPECT_EQ(texts().language(), "es") << "a code the game lacks changes nothing";
    EXPECT_TRUE(problems().empty()) << problems().front();
}

// The same play in English and in Russian logs the same lines and reports the same events.
TEST(TownTextsLog, LogLinesAndEventsReadTheSameInEveryLanguage) {
    // Plays one fixed session and returns everything it reported as strings. Each call builds its
    // own Run with its own store and log, which ends with the call, so nothing from the English
    // play reaches the Russian one.
    auto play = [](const char* language) {
        struct Run : test::GameFixture {
        } run;
        eng::SceneListResult list = eng::loadSceneList(test::contentDir() / "scenes.json");
        EXPECT_TRUE(list.list) << list.error;
        if (!list.list) return std::vector<std::string>{};
        eng::registerScenes(run.engine, *list.list);
        // Saved before the scene loads, because a saved language wins at the start. The check
        // after loading confirms that the session really runs in it.
        run.store.setString(Texts::kLanguageKey, language);
        run.store.setInt(TutorialController::kStepKey, 6);
        run.store.setInt("playerMoneyAmount", 5000);
        EXPECT_FALSE(run.engine.loadSceneNow(1));
        run.runner.stepFrames(3);
        EXPECT_EQ(Texts::of(run.engine).language(), language);
        TutorialController::instance->OnCompleteTutorialStep(6, true, true);
        UpgradePanel& panel = *UIController::instance->inGamePanel->upgradePanel;
        panel.object().setActive(true);
        run.runner.stepFrame();
        for (const eng::Ref<UpgradeBtn>& b : panel.upgradeBtnsList)
            b->OnClickUpgrade();
        run.runner.stepSeconds(2);
        std::vector<std::string> out = run.designEvents();
        for (const eng::LogEntry& e : run.log.entries())
            out.push_back(std::string(e.message));
        // The saved upgrade levels join the comparison, so the two plays must also end in the same
        // state. A key that was never written shows as -9.
        for (const std::string key : {"Speed", "Capacity", "Level"})
            out.push_back(key + "=" + std::to_string(run.store.getInt(key, -9)));
        return out;
    };
    const std::vector<std::string> english = play("en");
    // Two empty lists would be equal too, so the English play must first prove that it recorded
    // something.
    EXPECT_GT(english.size(), 5u);
    EXPECT_EQ(play("ru"), english);
}

// Large text draws the screen's texts a quarter larger where their boxes have room, is kept in
// the save and read again at the next start; the world's signs keep their size.
TEST_F(TownTexts, LargeTextIsAQuarterLargerAndIsKept) {
    store.setInt(TutorialController::kStepKey, 8); // the station, and its sign, stand
    loadTown();
    runner.stepFrames(2);
    settings().Open();
    runner.stepFrame();
    const eng::UiLabel& title =
        *settings().panel->transform().find("Card/Title")->object().getComponent<eng::UiLabel>();
    const eng::UiLabel& sign = *find("SignLabel").getComponent<eng::UiLabel>();
    // Taken before the toggle as the baseline: the title must grow from its own size, and the sign
    // must stay at its own.
    const float normal = title.drawnFontSize(), signNormal = sign.drawnFontSize();
    EXPECT_EQ(settings().largeTextState->text, "Off");
    settings().ToggleLargeText();
    runner.stepFrame();
    EXPECT_EQ(settings().largeTextState->text, "On");
    EXPECT_FLOAT_EQ(title.drawnFontSize(), normal * Texts::kLargeScale);
    EXPECT_FLOAT_EQ(sign.drawnFontSize(), signNormal) << "a sign in the town is not the player's text";
    // The default of -1 tells a key that was never written from a stored 0, which is what
    // switching large text off leaves at the end of the test.
    EXPECT_EQ(store.getInt(Texts::kLargeTextKey, -1), 1);
    settings().Close();
    restart();
    EXPECT_TRUE(texts().largeText());
    EXPECT_FLOAT_EQ(ui().textScale(), Texts::kLargeScale);
    settings().ToggleLargeText();
    EXPECT_FLOAT_EQ(ui().textScale(), 1.0f);
    EXPECT_EQ(store.getInt(Texts::kLargeTextKey, -1), 0);
    EXPECT_TRUE(problems().empty()) << problems().front();
}

// An upgrade card says it can be bought by a tick as well as by its green.
TEST_F(TownTexts, TheCardsThatCanBeBoughtCarryATick) {
    store.setInt(TutorialController::kStepKey, 8);
    loadTown();
    runner.stepFrames(2);
    UpgradePanel& panel = *UIController::instance->inGamePanel->upgradePanel;
    panel.object().setActive(true);
    runner.stepFrame();
    // The expected ticks follow the order of upgradeBtnsList. With 0 no card can be bought, 60 is
    // enough for the first two but not for the third, and 130 is enough for each of the three.
    struct Case {
        int money;
        std::vector<bool> ticks; // speed, capacity, level
    } cases[] = {{0, {false, false, false}}, {60, {true, true, false}}, {130, {true, true, true}}};
    for (const Case& c : cases) {
        // The balance is written straight into the field, so each card is set up again by hand
        // below before its mark is read.
        GameManager::instance->playerMoneyAmount = c.money;
        std::vector<bool> ticks;
        for (const eng::Ref<UpgradeBtn>& b : panel.upgradeBtnsList) {
            b->SetUpBtn();
            ASSERT_TRUE(b->canBuyMark) << b->object().name();
            // Ties the tick to the button's own state. Both could still be wrong together, so the
            // list compared after the loop pins down which cards must show it.
            EXPECT_EQ(b->canBuyMark->activeSelf(), b->interactable) << b->object().name();
            ticks.push_back(b->canBuyMark->activeSelf());
        }
        EXPECT_EQ(ticks, c.ticks) << c.money;
    }
}

} // namespace
} // namespace game
