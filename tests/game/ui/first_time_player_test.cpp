// A first-time player of our own, on a 390 x 844 phone screen: a thumb that knows only what the
// screen shows (the hint line, which way the yellow arrow points, the upgrade panel's cards) and
// nothing of the town. It finishes the tutorial unaided on three seeds, then follows the guide
// through free play until it buys something. With SCRAP_SHOTS_DIR set it leaves a picture of
// each tutorial step as the thumb first sees it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "engine/core/time.h"
#include "engine/input/input_service.h"
#include "game/character/player_controller.h"
#include "game/core/game_manager.h"
#include "game/truck/truck_controller.h"
#include "game/ui/player_view.h"
#include "game/ui/tutorial_controller.h"
#include "tests/game/town_fixture.h"

namespace game {
namespace {

constexpr eng::Vec2 kPhone{390, 844};

// The thumb: pushes the stick the way the arrow points; where the arrow has just gone (it hides
// close to its target) it carries on a moment, then lets go; a card it can buy it taps.
class Thumb {
public:
    explicit Thumb(eng::InputService& input) : input_(input) {}

    // What the player sees of the truck: whether it moved since the last look.
    void sawMotion(bool moved, double dt) { stillFor_ = moved ? 0 : stillFor_ + dt; }

    void look(const PlayerView& v, double now) {
        // A card it can buy it taps; a panel with none it leaves the way the arrow says.
        bool canBuy = false;
        for (const PlayerViewCard& card : v.cards)
            canBuy = canBuy || card.buyable;
        if (v.panelOpen && canBuy) {
            release();
            for (const PlayerViewCard& card : v.cards)
                if (card.buyable && now >= nextTap_) {
                    tapAt(card.centre);
                    nextTap_ = now + 1;
                    ++taps;
                    return;
                }
            return;
        }
        if (v.arrow) {
            // Against a wall the arrow points through, a player steers round it: across for a
            // moment, to one side and then the other.
            if (now < detourUntil_) {
                push(detour_);
            } else if (stillFor_ > kStuckAfter) {
                side_ = -side_;
                detour_ = eng::Vec2(-v.arrow->y, v.arrow->x) * side_;
                detourUntil_ = now + kDetour;
                stillFor_ = 0;
                push(detour_);
            } else {
                push(*v.arrow);
            }
            last_ = *v.arrow;
            lastArrow_ = now;
        } else if (now - lastArrow_ < kCarryOn) {
            push(last_);
        } else if (now - lastArrow_ > kTryAgain && glm::length(last_) > 0) {
            // Nothing seems to happen: go the same way a little once more.
            lastArrow_ = now;
        } else {
            release();
        }
    }
    void release() {
        if (down_) input_.apply(eng::PointerEvent{1, eng::PointerPhase::Up, rest()});
        down_ = false;
    }
    int taps = 0;

private:
    static constexpr double kCarryOn = 0.35; // seconds
    static constexpr double kTryAgain = 3.0;
    static constexpr double kStuckAfter = 1.5;
    static constexpr double kDetour = 1.2;

    eng::Vec2 rest() const { return {kPhone.x * 0.5f, kPhone.y * 0.78f}; }
    void push(eng::Vec2 dir) {
        if (!down_) input_.apply(eng::PointerEvent{1, eng::PointerPhase::Down, rest()});
        down_ = true;
        input_.apply(eng::PointerEvent{1, eng::PointerPhase::Move, rest() + dir * (kPhone.x * 0.15f)});
    }
    void tapAt(eng::Vec2 at) {
        input_.apply(eng::PointerEvent{2, eng::PointerPhase::Down, at});
        pendingUp_ = at;
        upNext_ = true;
    }

public:
    // A tap lifts in the frame after it went down.
    void afterFrame() {
        if (upNext_) {
            input_.apply(eng::PointerEvent{2, eng::PointerPhase::Up, pendingUp_});
            upNext_ = false;
        }
    }

private:
    eng::InputService& input_;
    bool down_ = false;
    eng::Vec2 last_{0, 0};
    double lastArrow_ = -100;
    double stillFor_ = 0;
    double detourUntil_ = -1;
    eng::Vec2 detour_{0, 0};
    float side_ = 1;
    double nextTap_ = 0;
    bool upNext_ = false;
    eng::Vec2 pendingUp_{0, 0};
};

class FirstTimePlayer : public test::TownFixture {
protected:
    eng::UiSystem& ui() { return engine.service<eng::UiSystem>(); }

    void SetUp() override {
        TownFixture::SetUp();
        ui().setScreen(kPhone);
#ifdef SCRAP_HAVE_OFFSCREEN
        if (const char* dir = std::getenv("SCRAP_SHOTS_DIR"); dir && *dir) {
            shotsDir = dir;
            std::filesystem::create_directories(shotsDir);
        }
#endif
    }
    void shot(const std::string& name) {
#ifdef SCRAP_HAVE_OFFSCREEN
        if (shotsDir.empty()) return;
        if (!view) view = eng::OffscreenView::create(engine, int(kPhone.x), int(kPhone.y));
        if (!view) return;
        std::string error;
        EXPECT_TRUE(view->saveScreenshot((shotsDir / (name + ".png")).string(), &error)) << error;
        ui().setScreen(kPhone);
#endif
    }

    // Plays for up to `seconds` looking only at the player's view, until `done()`.
    template <class Done> bool play(Thumb& thumb, Done done, double seconds, const std::string& shots = {}) {
        return runner.stepUntil(
            [&] {
                thumb.afterFrame();
                if (done()) return true;
                const PlayerView v = playerView(engine);
                if (!shots.empty() && !v.hint.empty() && seenHints.insert(v.hint).second)
                    shot(shots + "_" + std::to_string(seenHints.size()));
                // The truck (or the character) on screen: did it move?
                const eng::Vec3 at = TruckController::instance->controllingByPlayer
                                         ? TruckController::instance->transform().position()
                                         : PlayerController::instance->transform().position();
                const std::optional<eng::Vec2> seen = toScreen(engine, at);
                thumb.sawMotion(!seen || !lastSeen || glm::length(*seen - *lastSeen) > 0.5f,
                                engine.time().unscaledDeltaTime);
                lastSeen = seen;
                thumb.look(v, runner.elapsed());
                if (std::getenv("SCRAP_FTP_TRACE") && std::fmod(runner.elapsed(), 2.0) < 0.017) {
                    const eng::Vec3 p = TruckController::instance->transform().position();
                    const eng::Vec3 c = PlayerController::instance->transform().position();
                    std::fprintf(stderr,
                                 "[%6.1f] step %d truck (%.1f, %.1f) driving %d char (%.1f, %.1f, %.1f) %d "
                                 "arrow %s (%.2f, %.2f) hint %s\n",
                                 runner.elapsed(), TutorialController::instance->activeTutorialIndex, p.x,
                                 p.z, TruckController::instance->controllingByPlayer ? 1 : 0, c.x, c.y, c.z,
                                 PlayerController::instance->object().activeInHierarchy() ? 1 : 0,
                                 v.arrow ? "on" : "off", v.arrow ? v.arrow->x : 0.f,
                                 v.arrow ? v.arrow->y : 0.f, v.hint.c_str());
                }
                return false;
            },
            seconds);
    }

#ifdef SCRAP_HAVE_OFFSCREEN
    std::unique_ptr<eng::OffscreenView> view;
#endif
    std::filesystem::path shotsDir;
    std::set<std::string> seenHints;
    std::optional<eng::Vec2> lastSeen;
};

TEST_F(FirstTimePlayer, FinishesTheTutorialOnThreeSeedsThenBuysSomethingInFreePlay) {
    for (const std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        store.deleteAll();
        seenHints.clear();
        engine.random().setSeed(seed);
        loadTown();
        Thumb thumb(engine.service<eng::InputService>());
        const double start = runner.elapsed();
        const bool tutorialDone = play(
            thumb, [] { return TutorialController::instance->activeTutorialIndex >= 8; }, 8 * 60,
            seed == 1 ? "first_time_step" : "");
        thumb.release();
        ASSERT_TRUE(tutorialDone) << "stuck at step " << TutorialController::instance->activeTutorialIndex
                                  << " with " << GameManager::instance->playerMoneyAmount << " after "
                                  << runner.elapsed() - start << " s; the line: " << playerView(engine).hint;
        const double tutorialSeconds = runner.elapsed() - start;
        std::printf("[ first-time player ] seed %llu: tutorial done in %.0f s\n",
                    static_cast<unsigned long long>(seed), tutorialSeconds);

        // Free play: the guide leads to a purchase.
        const int tapsBefore = thumb.taps;
        auto upgrades = [] {
            const GameManager& gm = *GameManager::instance;
            return gm.speedUpgradeIndex + gm.capacityUpgradeIndex + gm.levelUpgradeIndex;
        };
        const int before = upgrades();
        const double freeStart = runner.elapsed();
        const bool bought = play(
            thumb, [&] { return upgrades() > before; }, 3 * 60, seed == 1 ? "first_time_free" : "");
        thumb.release();
        EXPECT_TRUE(bought) << "nothing bought in 3 minutes of free play; money "
                            << GameManager::instance->playerMoneyAmount
                            << ", the line: " << playerView(engine).hint << ", taps "
                            << thumb.taps - tapsBefore;
        if (bought)
            std::printf("[ first-time player ] seed %llu: bought an upgrade %.0f s into free play\n",
                        static_cast<unsigned long long>(seed), runner.elapsed() - freeStart);
    }
}

} // namespace
} // namespace game
