// Scrap Town in the browser: the save on localStorage, analytics on the console, vibration,
// every type registered, the scene list from the packed content, the start-up screen waiting
// for the first tap, then frames on requestAnimationFrame. main() returns while the page runs.
//
// scrap_state() gives the page (and its tests) the game's state as one JSON object.
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/boot/boot.h"
#include "engine/analytics/analytics.h"
#include "engine/camera/camera_brain.h"
#include "engine/core/log.h"
#include "engine/device/scene/audio_source.h"
#include "engine/platform/web/local_storage_store.h"
#include "engine/platform/web/web_devices.h"
#include "engine/platform/web/web_platform.h"
#include "engine/scene/engine.h"
#include "game/character/player_controller.h"
#include "game/core/game_manager.h"
#include "game/core/reduced_motion.h"
#include "game/core/save_system_manager.h"
#include "game/core/splash_screen_controller.h"
#include "game/truck/truck_controller.h"
#include "game/ui/indicator.h"
#include "game/ui/player_view.h"
#include "game/ui/texts.h"
#include "game/ui/tutorial_controller.h"

namespace {

constexpr const char* kSceneList = "/content/scenes.json"; // where the build packs content/

// What lives as long as the page: nothing here is ever torn down.
struct WebGame {
    std::unique_ptr<eng::KeyValueStore> store;
    eng::ConsoleAnalyticsSink analyticsSink;
    std::unique_ptr<eng::AnalyticsClient> analytics;
    std::unique_ptr<eng::PublisherKit> publisherKit;
    eng::WebVibrator vibrator;
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<eng::WebPlatform> platform;
};

WebGame* page = nullptr;

// The page shows the message in place of the canvas.
// clang-format off
EM_JS(void, scrap_page_failed, (const char* message), {
    if (typeof Module.scrapFailed === "function") Module.scrapFailed(UTF8ToString(message));
});
// clang-format on

// clang-format off
EM_JS(void, scrap_page_started, (), {
    if (typeof Module.scrapStarted === "function") Module.scrapStarted();
});
// clang-format on

int fail(const std::string& message) {
    std::fprintf(stderr, "scraptown: %s\n", message.c_str());
    scrap_page_failed(message.c_str());
    return 1;
}

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

std::string vec(eng::Vec3 v) {
    return "[" + number(v.x) + "," + number(v.y) + "," + number(v.z) + "]";
}
std::string vec2(eng::Vec2 v) {
    return "[" + number(v.x) + "," + number(v.y) + "]";
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) continue;
        out += c;
    }
    return out + "\"";
}

// What a player sees of the guidance (game/ui/player_view.h), in canvas pixels.
std::string playerViewJson(eng::Engine& e) {
    const game::PlayerView v = game::playerView(e);
    std::string out = "{\"hint\":" + quoted(v.hint);
    out += ",\"arrow\":" + (v.arrow ? vec2(*v.arrow) : std::string("null"));
    out += ",\"panel\":" + std::string(v.panelOpen ? "true" : "false") + ",\"cards\":[";
    for (std::size_t i = 0; i < v.cards.size(); ++i) {
        const game::PlayerViewCard& c = v.cards[i];
        out += std::string(i ? "," : "") + "{\"name\":" + quoted(c.name) + ",\"price\":" + quoted(c.price) +
               ",\"buyable\":" + (c.buyable ? "true" : "false") + ",\"centre\":" + vec2(c.centre) + "}";
    }
    out += "]";
    // Where what the stick steers stands on the screen: a player sees whether it moves.
    const game::TruckController* truck = game::TruckController::instance.get();
    const game::PlayerController* walker = game::PlayerController::instance.get();
    if (truck) {
        const bool onFoot = !truck->controllingByPlayer && walker && walker->object().activeInHierarchy();
        const std::optional<eng::Vec2> at =
            game::toScreen(e, onFoot ? walker->transform().position() : truck->transform().position());
        out += ",\"body\":" + (at ? vec2(*at) : std::string("null"));
    }
    return out + "}";
}

// ?seed=N in the page's address picks the game's random seed (for tests); 1 without one.
// clang-format off
EM_JS(int, scrap_page_seed, (), {
    var m = /[?&]seed=([0-9]+)/.exec(location.search);
    return m ? parseInt(m[1], 10) : 1;
});
// clang-format on

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* scrap_state() {
    static std::string out;
    out = "{";
    if (!page || !page->engine) return out += "}", out.c_str();
    eng::Engine& e = *page->engine;
    out += "\"scene\":" + std::to_string(e.activeSceneIndex());
    out += ",\"time\":" + number(e.time().time);
    out += ",\"realTime\":" + number(e.time().unscaledTime);
    out += ",\"frames\":" + std::to_string(e.time().frameCount);
    if (page->platform) {
        out += ",\"drawnFrames\":" + std::to_string(page->platform->drawnFrames());
        out += ",\"colours\":" + std::to_string(page->platform->colourCount());
        out += ",\"contextLost\":" + std::string(page->platform->canvas().contextLost() ? "true" : "false");
        out += ",\"hidden\":" + std::string(page->platform->canvas().hidden() ? "true" : "false");
        const eng::UiInsets& inset = page->platform->canvas().safeArea();
        out += ",\"safeArea\":[" + number(inset.left) + "," + number(inset.top) + "," + number(inset.right) +
               "," + number(inset.bottom) + "]";
        glm::ivec2 size = page->platform->canvas().drawableSize();
        out += ",\"canvas\":[" + std::to_string(size.x) + "," + std::to_string(size.y) + "]";
    }
    // What the mixer has put out to Web Audio so far.
    const eng::OutputLevels sound = e.service<eng::AudioService>().mixer().levels();
    out += ",\"soundFrames\":" + std::to_string(sound.frames) + ",\"soundPeak\":" + number(sound.peak);
    // The ground directions the stick's up and right drive along.
    out += ",\"cameraForward\":" + vec(eng::mainCameraForward(e)) +
           ",\"cameraRight\":" + vec(eng::mainCameraRight(e));
    bool waiting = false;
    if (e.activeSceneIndex() == 0)
        for (auto* splash : e.scene().findAll<game::SplashScreenController>())
            waiting = waiting || splash->waitingForTap();
    out += ",\"tapToPlay\":" + std::string(waiting ? "true" : "false");
    out += ",\"reducedMotion\":" + std::string(game::ReducedMotion::of(e).on() ? "true" : "false");
    out += ",\"language\":\"" + std::string(game::Texts::of(e).language()) + "\"";
    if (auto* gm = game::GameManager::instance.get())
        out += ",\"money\":" + std::to_string(gm->playerMoneyAmount);
    if (auto* tc = game::TutorialController::instance.get())
        out += ",\"tutorialStep\":" + std::to_string(tc->activeTutorialIndex);
    if (auto* truck = game::TruckController::instance.get()) {
        const eng::Transform& t = truck->object().transform();
        out += ",\"truck\":" + vec(t.position()) + ",\"truckForward\":" + vec(t.forward());
        if (auto* arrow = truck->tutorialIndicator.get(); arrow && arrow->target)
            out += ",\"arrowTarget\":" + vec(arrow->target->transform().position());
        const game::GameManager* gm = game::GameManager::instance.get();
        if (gm)
            out += ",\"upgrades\":" + std::to_string(gm->speedUpgradeIndex + gm->capacityUpgradeIndex +
                                                     gm->levelUpgradeIndex + 3);
        out += ",\"view\":" + playerViewJson(e);
    }
    return out += "}", out.c_str();
}

// The next drawn frame counts the colours on screen; scrap_state() then reports them.
extern "C" EMSCRIPTEN_KEEPALIVE void scrap_count_colours() {
    if (page && page->platform) page->platform->requestColourCount();
}

int main() {
    page = new WebGame();
    page->store = eng::LocalStorageStore::open();
    page->analytics = std::make_unique<eng::AnalyticsClient>(page->analyticsSink);
    page->publisherKit = std::make_unique<eng::PublisherKit>(page->analyticsSink);

    eng::EngineOptions engineOptions;
    engineOptions.clock = std::make_unique<eng::PausableClock>();
    engineOptions.seed = static_cast<std::uint64_t>(scrap_page_seed());
    page->engine = std::make_unique<eng::Engine>(std::move(engineOptions));
    eng::Engine& engine = *page->engine;

    app::GameBoot boot;
    boot.store = page->store.get();
    boot.analytics = page->analytics.get();
    boot.publisherKit = page->publisherKit.get();
    boot.vibrator = &page->vibrator;
    boot.waitForTap = true;
    boot.sceneList = kSceneList;
    if (auto err = app::bootGame(engine, boot)) return fail(*err);

    std::string error;
    eng::WebPlatformOptions options;
    // Every value is written as it changes; settling the save costs nothing and is kept for
    // a store that one day buffers.
    options.onHidden = [] {
        game::SaveSystemManager::Flush();
        eng::log::info("the page is hidden: the game waits");
    };
    page->platform = eng::WebPlatform::create(engine, std::move(options), &error);
    if (!page->platform) return fail(error);
    if (auto err = engine.loadSceneNow(0)) return fail(*err);
    page->platform->start();
    scrap_page_started();
    return 0;
}
