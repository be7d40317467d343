#include "app/game/game_app.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/demo/demo_mover.h"
#include "app/game/replay.h"
#include "app/game/run_report.h"
#include "app/game/shot_series.h"
#include "app/game/stop_signals.h"
#include "engine/analytics/analytics.h"
#include "engine/analytics/json_lines_sink.h"
#include "engine/core/log.h"
#include "engine/core/log_file.h"
#include "engine/device/vibration.h"
#include "engine/fx/fx_service.h"
#include "engine/platform/egl/offscreen_view.h"
#include "engine/platform/headless/runner.h"
#include "engine/platform/sdl/desktop.h"
#include "engine/scene/locale.h"
#include "engine/store/memory_store.h"
#include "engine/store/open_store.h"
#include "engine/store/save_folder_lock.h"
#include "engine/store/store.h"
#include "engine/ui/ui_system.h"
#include "game/autopilot/autopilot.h"
#include "game/core/money_ledger.h"
#include "game/core/save_sync.h"
#include "game/core/save_system_manager.h"

#ifdef SCRAP_HAVE_SDL_DEVICE
#include "engine/device/sdl_audio_device.h"
#include "engine/device/sdl_rumble.h"
#endif
#include "engine/device/scene/audio_source.h"

namespace app {

namespace {

// Ends a windowed run after a number of seconds of game time.
class QuitAfter : public eng::Service {
public:
    static constexpr int kOrder = eng::ServiceOrder::kApp;
    explicit QuitAfter(eng::Engine& engine) : engine_(engine) {}
    double seconds = -1;
    void onStage(eng::Stage stage) override {
        if (stage == eng::Stage::EndOfFrame && seconds >= 0 &&
            eng::isDue(engine_.time().preciseTime, seconds))
            engine_.requestQuit();
    }

private:
    eng::Engine& engine_;
};

// Prints the resident size every `every` real seconds of the run (the virtual clock's when
// headless), for soak runs that watch memory over hours of play.
class MemoryReport : public eng::Service {
public:
    static constexpr int kOrder = eng::ServiceOrder::kApp;
    explicit MemoryReport(eng::Engine& engine) : engine_(engine) {}
    double every = 0;
    void onStage(eng::Stage stage) override {
        if (stage != eng::Stage::EndOfFrame || every <= 0) return;
        const double now = engine_.time().preciseUnscaledTime;
        if (!eng::isDue(now, next_)) return;
        next_ = now + every;
        long pages = 0, resident = 0;
        if (std::FILE* f = std::fopen("/proc/self/statm", "re")) {
            if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
            std::fclose(f);
        }
        std::printf("memory: %.0f s, resident %.1f MiB\n", now,
                    static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
                        (1024.0 * 1024.0));
        std::fflush(stdout);
    }

private:
    eng::Engine& engine_;
    double next_ = 0;
};

// The save harness's kills, exact to the commit. The process ends on the spot, with no more
// cleaning up than a kill -9 leaves (_Exit: no destructors, no store closed) and its code:
//   SCRAP_TEST_KILL_AFTER_COMMIT=N     right after the Nth commit;
//   SCRAP_TEST_KILL_BETWEEN_COMMITS=N  just before the Nth commit that follows another in the
//                                      same frame, which is where two commits that belong in
//                                      one (a payment and the site's paid amount) come apart.
class KillingStore : public eng::KeyValueStore {
public:
    KillingStore(std::unique_ptr<eng::KeyValueStore> inner, int after, int between)
        : inner_(std::move(inner)), after_(after), between_(between) {}
    const int* frame = nullptr; // the engine's frame count, once there is an engine
    bool flush() override { return inner_->flush(); }
    bool sync() override { return inner_->sync(); }

protected:
    std::optional<eng::StoreValue> read(std::string_view key) const override { return inner_->get(key); }
    bool write(std::string_view key, const eng::StoreValue& value) override {
        return commit([&] { return inner_->setAll({{std::string(key), value}}); });
    }
    bool eraseAll() override {
        return commit([&] { return inner_->deleteAll(); });
    }
    bool writeAll(const std::vector<eng::StoreEntry>& entries) override {
        return commit([&] { return inner_->setAll(entries); });
    }

private:
    template <class F> bool commit(F&& run) {
        const int now = frame ? *frame : -1;
        if (frame && now == lastFrame_ && between_ > 0 && --between_ == 0) std::_Exit(137);
        const bool ok = run();
        if (ok && after_ > 0 && --after_ == 0) std::_Exit(137);
        lastFrame_ = now;
        return ok;
    }
    std::unique_ptr<eng::KeyValueStore> inner_;
    int after_, between_;
    int lastFrame_ = -2;
};

// SDL quietly falls back to an invisible offscreen window when there is no display; a player
// would then wait for a game that never shows. Asking for a driver by name still works.
bool haveDisplay() {
    // A variable that is set but empty counts as missing.
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        if (const char* v = std::getenv(var); v && *v) return true;
    return false;
}

// Milestones as they happen, and a progress line at most once a second of wall time.
void startAutopilot(eng::Engine& engine, ShotSeries* shots, RunReport* report) {
    auto& pilot = engine.service<game::Autopilot>();
    pilot.onMilestone = [shots, report](const game::AutopilotMilestone& m) {
        std::printf("autopilot: %s at %.2f simulated minutes\n", m.what.c_str(), m.seconds / 60.0);
        std::fflush(stdout);
        if (shots) shots->takeAtFrameEnd(m.what);
        if (report && m.what.ends_with("town finished")) report->finished();
    };
    pilot.enable();
}

void printProgress(const game::Autopilot& pilot) {
    const game::AutopilotView v = pilot.view();
    std::printf("autopilot: %.1f min, tutorial step %d, money %d, level %d, districts cleaned %d/%d, %s\n",
                v.seconds / 60.0, v.tutorialStep, v.money, v.levelIndex, v.districtsCleaned, v.districts,
                v.doing.c_str());
    std::fflush(stdout);
}

// A headless autopilot run: until the town is finished (unless it plays on) or the simulated
// seconds are up.
void runAutopilotHeadless(eng::Engine& engine, eng::HeadlessRunner& runner, double seconds, bool playOn) {
    auto& pilot = engine.service<game::Autopilot>();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point wallStart = Clock::now();
    Clock::time_point nextLine = wallStart + std::chrono::seconds(1);
    const double simStart = runner.elapsed();
    runner.stepUntil(
        [&] {
            if (Clock::now() >= nextLine) {
                printProgress(pilot);
                nextLine += std::chrono::seconds(1);
            }
            return !playOn && pilot.finished();
        },
        seconds - runner.elapsed());
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    std::printf("autopilot: %.0f simulated seconds in %.2f wall seconds (%.0fx)\n",
                runner.elapsed() - simStart, wall, wall > 0 ? (runner.elapsed() - simStart) / wall : 0.0);
    const std::vector<game::LostHit>& lost = pilot.lostWatch().hits();
    std::printf("autopilot: lost watch %zu hits\n", lost.size());
    for (const game::LostHit& hit : lost)
        std::printf("autopilot: lost: %s from %.1f s at (%.1f, %.1f, %.1f)\n", hit.what.c_str(), hit.at,
                    hit.where.x, hit.where.y, hit.where.z);
}

// The desktop's language as POSIX orders its variables; nothing where none is set.
std::optional<std::string> systemLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return std::string(value);
    return std::nullopt;
}

// Returns the exit code as well as printing, so callers can report and leave in one statement.
int fail(const std::string& message) {
    std::fprintf(stderr, "scraptown: %s\n", message.c_str());
    return 1;
}

} // namespace

std::string contentFolder() {
    // An empty variable is treated as unset and gives the folder built into the program.
    if (const char* env = std::getenv("SCRAP_CONTENT_DIR"); env && *env) return env;
    return SCRAP_SOURCE_CONTENT_DIR;
}

int runGame(const Options& options, RunSummary* summary) {
    namespace fs = std::filesystem;
    // The console keeps to what needs the player's eye; the file has the whole story.
    eng::log::setStderrLevel(options.verbose ? eng::LogLevel::Info : eng::LogLevel::Warning);
    // One game per save: a second copy on the same folder refuses before it touches anything there,
    // its log included.
    std::unique_ptr<eng::SaveFolderLock> folderLock;
    std::string lockWarning;
    if (options.replay.empty() && options.record.empty()) {
        eng::SaveFolderLock::Outcome outcome;
        std::string why;
        const fs::path folder =
            options.saveDir.empty() ? eng::defaultSaveFolder() : fs::path(options.saveDir);
        if (!folder.empty())
            folderLock = eng::SaveFolderLock::acquire(folder, outcome, why);
        else
            outcome = eng::SaveFolderLock::Outcome::Held;
        if (outcome == eng::SaveFolderLock::Outcome::InUse) return fail(why);
        if (outcome == eng::SaveFolderLock::Outcome::Unlockable) lockWarning = "store: " + why;
    }
    std::string logError;
    // A run given its own save folder keeps its log there too, so runs side by side (tests, the
    // autopilot) never share one file.
    const fs::path logFolder = options.saveDir.empty() ? eng::defaultLogFolder() : fs::path(options.saveDir);
    std::unique_ptr<eng::FileLogSink> logFile = eng::FileLogSink::open(logFolder, &logError);
    if (!logFile) eng::log::warning("no log file: " + logError);
    if (!lockWarning.empty()) eng::log::warning(lockWarning);
    // A replay reads its whole file first: a bad one is refused before anything else happens.
    std::optional<eng::InputRecording> replay;
    if (!options.replay.empty()) {
        auto loaded = eng::loadRecording(options.replay);
        if (auto* err = std::get_if<std::string>(&loaded)) return fail(*err);
        replay = std::move(std::get<eng::InputRecording>(loaded));
    }
    const bool headless = options.headless || replay;
    // Recorded and replayed sessions start fresh on a save of their own, kept in memory, so that
    // a replay starts from exactly where its recording did and no player's save is touched.
    const bool ownSave = replay || !options.record.empty();
    if (!headless && !haveDisplay())
        return fail(
            "there is no display to open the window on; run with --headless (add --screenshot FILE --at S "
            "for a picture)");
    fs::path saveFolder = options.saveDir.empty() ? eng::defaultSaveFolder() : fs::path(options.saveDir);
    if (saveFolder.empty()) return fail("no save folder: set HOME or XDG_DATA_HOME, or pass --save-dir DIR");

    eng::SaveKeeping keeping = eng::SaveKeeping::Kept;
    std::unique_ptr<eng::KeyValueStore> store =
        ownSave ? std::make_unique<eng::MemoryStore>() : eng::openSaveStore(saveFolder, &keeping);
    if (options.fresh) store->deleteAll();
    // Where this run's progress comes from, for whoever reads the log after a surprise.
    if (!ownSave) {
        const std::string from =
            options.fresh ? "started fresh"
                          : "tutorial step " + std::to_string(store->getInt("activeTutorialIndex")) +
                                ", level index " + std::to_string(store->getInt("levelIndex"));
        eng::log::info("save: " + (saveFolder / eng::kSaveFileName).string() + ", " + from);
    }
    // The save harness's way of killing the game exactly at a commit.
    KillingStore* killer = nullptr;
    const char* killAfter = std::getenv("SCRAP_TEST_KILL_AFTER_COMMIT");
    const char* killBetween = std::getenv("SCRAP_TEST_KILL_BETWEEN_COMMITS");
    if (!ownSave && ((killAfter && *killAfter) || (killBetween && *killBetween))) {
        auto wrapped = std::make_unique<KillingStore>(std::move(store), killAfter ? std::atoi(killAfter) : 0,
                                                      killBetween ? std::atoi(killBetween) : 0);
        killer = wrapped.get();
        store = std::move(wrapped);
    }
    WrittenKeys saves(*store);
    // Whichever way the run ends, the game lets go of the save before the save goes.
    struct Unbind {
        ~Unbind() { game::SaveSystemManager::Bind(nullptr); }
    } unbind;
    eng::JsonLinesSink analyticsSink(saveFolder / eng::kAnalyticsFileName);
    eng::AnalyticsClient analytics(analyticsSink);
    eng::PublisherKit publisherKit(analyticsSink);
    std::unique_ptr<eng::Vibrator> vibrator;
#ifdef SCRAP_HAVE_SDL_DEVICE
    if (!headless) vibrator = std::make_unique<eng::SdlRumbleVibrator>();
#endif
    if (!vibrator) vibrator = std::make_unique<eng::RecordingVibrator>();

    eng::EngineOptions engineOptions;
    const std::uint64_t seed = replay ? replay->seed : options.seed;
    engineOptions.seed = seed;
    // A recorded window session steps the virtual clock by whole frames, as a headless run does.
    if (!headless && options.record.empty()) engineOptions.clock = std::make_unique<eng::PausableClock>();
    eng::Engine engine(std::move(engineOptions));
    if (killer) killer->frame = &engine.time().frameCount;

    // The window plays on the speakers when there are any, unless muted. Nobody hears a
    // headless run: it mixes, in step with the virtual clock, only when its sound is to be
    // measured; mixing was a fifth of a headless game's time.
    eng::Mixer& mixer = engine.service<eng::AudioService>().mixer();
    if (options.mute) mixer.setMasterVolume(0);
    bool mixing = headless && options.soundStats;
#ifdef SCRAP_HAVE_SDL_DEVICE
    std::unique_ptr<eng::SdlAudioDevice> speakers;
    if (!headless && !options.mute) speakers = eng::SdlAudioDevice::open(mixer);
    mixing = mixing || speakers != nullptr;
#endif
    if (headless && options.soundStats) engine.service<eng::HeadlessAudioOutput>();
    // A headless run without pictures draws nothing: where its particles fly is nobody's business.
    if (headless && options.screenshot.empty() && options.shots <= 0)
        engine.service<eng::FxService>().setUnseen(true);

    GameBoot boot;
    boot.store = &saves;
    boot.analytics = &analytics;
    boot.publisherKit = &publisherKit;
    boot.vibrator = vibrator.get();
    const std::string sceneList = (fs::path(contentFolder()) / "scenes.json").string();
    boot.sceneList = sceneList.c_str();
    // (The UI lays text out with the game's font in every build, so headless runs match the window.)
    if (auto err = bootGame(engine, boot)) return fail(*err);
    eng::UiInsets safeArea;
    if (options.safeArea)
        safeArea = {options.safeArea->left, options.safeArea->top, options.safeArea->right,
                    options.safeArea->bottom};
    // Headless pictures are 540 x 960, one pixel a window point.
    if (headless) engine.service<eng::UiSystem>().setScreen({540, 960}, safeArea);
    // A window speaks the desktop's language at the first start. A headless run and a recorded
    // session report none, so their save and their outcome (a replay's hash) do not hang on the
    // machine they run on.
    if (!headless && options.record.empty())
        if (std::optional<std::string> tag = systemLanguage())
            engine.service<eng::LanguagePreference>().language = tag;
    const int scene = replay ? replay->scene : options.scene;
    if (auto err = engine.loadSceneNow(scene)) return fail(*err);
    InputRecorder* recorder = nullptr;
    if (!options.record.empty()) {
        recorder = &engine.service<InputRecorder>();
        recorder->recording.seed = seed;
        recorder->recording.scene = scene;
    }

    if (options.traceHashes) engine.service<HashTrace>().start(saves, stdout);

    ShotSeries* shots = nullptr;
    if (options.shots > 0) {
        std::string error;
        shots = &engine.service<ShotSeries>();
        if (!shots->start(saveFolder, options.shots, &error))
            return fail("no offscreen renderer for --shots: " + error);
    }
    RunReport* report = nullptr;
    if (!options.report.empty()) {
        std::string error;
        report = &engine.service<RunReport>();
        if (!report->start(options.report, &error)) return fail(error);
    }
    if (options.autopilot && !replay) startAutopilot(engine, shots, report);
    engine.service<MemoryReport>().every = options.memoryReport;
    engine.service<StopOnSignal>();
    engine.service<game::SaveSync>();

    int code = 0;
    if (replay) {
        playRecording(engine, *replay);
    } else if (headless) {
        eng::HeadlessRunner runner(engine);
        std::unique_ptr<eng::OffscreenView> view;
        std::string error;
        if (!options.screenshot.empty()) {
            view = eng::OffscreenView::create(engine, 540, 960, &error);
            if (!view) return fail("no offscreen renderer for --screenshot: " + error);
            runner.stepSeconds(options.at);
            if (!view->saveScreenshot(options.screenshot, &error)) return fail(error);
        }
        // The autopilot plays until the last town is finished, for two hours of game time at most.
        double total = options.seconds.value_or(options.autopilot            ? 7200.0
                                                : options.screenshot.empty() ? 10.0
                                                                             : 0.0);
        if (options.autopilot)
            runAutopilotHeadless(engine, runner, total, options.playOn);
        else if (total > runner.elapsed())
            runner.stepSeconds(total - runner.elapsed());
    } else {
        if (options.seconds) engine.service<QuitAfter>().seconds = *options.seconds;
        eng::DesktopOptions desktop;
        desktop.screenshotPath = options.screenshot;
        desktop.screenshotAfter = options.at;
        desktop.safeArea = safeArea;
        std::string error;
        code = eng::runDesktop(engine, desktop, &error);
        // A picture that could not be written is not a window problem.
        if (code != 0) fail(error.rfind("cannot write", 0) == 0 ? error : error + " (try --headless)");
    }
    if (!engine.fatalError().empty()) return fail(engine.fatalError());
    if (shots) shots->takeNow("shot-last.png");
    if (recorder) {
        std::string error;
        if (!eng::saveRecording(recorder->recording, options.record, &error)) return fail(error);
    }

#ifdef SCRAP_HAVE_SDL_DEVICE
    speakers.reset(); // no more mixing: the levels below are final
#endif
    const eng::OutputLevels sound = mixer.levels();
    if (mixing)
        eng::log::info("sound: peak " + std::to_string(sound.peak) + ", rms " + std::to_string(sound.rms()) +
                       " over " + std::to_string(static_cast<double>(sound.frames) / mixer.sampleRate()) +
                       " s");
    if (report)
        report->finish(seed, static_cast<long long>(game::ledger::Sum(game::ledger::Read(*store))),
                       options.autopilot && !replay && engine.service<game::Autopilot>().finished());
    if (summary) {
        *summary = summarize();
        summary->soundPeak = sound.peak;
        summary->soundRms = sound.rms();
    }

    // The demo scene has no game in it: it says where its crate got to instead (and with
    // --record or --replay the state hash after it).
    std::string line;
    if (replay || recorder)
        line = hashedSummaryLine(engine, saves);
    else if (std::optional<std::string> demoLine = demoExitLine(engine.scene()))
        line = *demoLine;
    else
        line = formatSummary(summarize());
    // A run whose progress never reached the save (a full disk) says so, and fails; one on a
    // read-only save was told so at start and plays on as a visit.
    if (keeping == eng::SaveKeeping::NotKept) {
        line += ", NOT SAVED: the save could not be opened (see the log)";
        if (code == 0) code = 1;
    } else if (keeping == eng::SaveKeeping::ReadOnly) {
        line += ", not saved: the save is read-only";
    } else if (const int unsaved = game::SaveSystemManager::CommitHeldBack(); unsaved > 0) {
        line += ", NOT SAVED: the save refused the last " + std::to_string(unsaved) + " changes";
        eng::log::error("save: " + std::to_string(unsaved) + " changes of this run could not be saved");
        if (code == 0) code = 1;
    }
    std::printf("%s\n", line.c_str());
    store->flush();
    return code;
}

} // namespace app
