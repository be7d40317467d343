// A power cut during play: the save system syncs the store a few seconds of play after a
// commit, and at once after a purchase, so a cut takes back at most the last seconds of play
// and never a purchase. Played on the real SQLite store under a file layer that cuts the power.

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "engine/core/log.h"
#include "engine/store/sqlite_store.h"
#include "game/core/save_system_manager.h"
#include "tests/engine/store/power_cut_shim.h"

namespace game {
namespace {

using namespace eng::test::power;

TEST(PowerCutInPlay, ACutLosesAtMostTheLastSecondsOfPlayAndNeverAPurchase) {
    eng::log::setStderrEnabled(false);
    installShim();
    std::mt19937 random(42);
    eng::test::TempDir dir;
    const double frame = 1.0 / 60;
    double now = 0;
    int pickups = 0, purchases = 0;
    std::map<int, double> madeAt; // pickup n was committed at this time of play
    double worst = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            auto store = eng::SqliteStore::open(dir / "save.db");
            ASSERT_NE(store, nullptr);
            if (round > 0) {
                const int kept = store->getInt("pickups");
                EXPECT_EQ(store->getInt("purchases"), purchases) << "a purchase was lost";
                if (kept < pickups) {
                    const double lost = now - madeAt[kept + 1];
                    worst = std::max(worst, lost);
                    EXPECT_LE(lost, SaveSystemManager::kSyncAfterSeconds + 2 * frame)
                        << "pickups " << kept + 1 << " to " << pickups << " lost";
                }
                pickups = kept;
            }
            SaveSystemManager::Bind(store.get());
            // Up to a minute of play: pickups now and then, a purchase now and then.
            const int frames = std::uniform_int_distribution<int>(1, 3600)(random);
            for (int f = 0; f < frames; ++f) {
                now += frame;
                const int roll = std::uniform_int_distribution<int>(0, 999)(random);
                if (roll < 150) {
                    SaveBatch together;
                    SaveSystemManager::SaveField("pickups", ++pickups);
                    SaveSystemManager::SaveField("playerMoneyAmount", 5 * pickups);
                    madeAt[pickups] = now;
                } else if (roll < 153) {
                    SaveBatch purchase(SaveBatch::Sync::Now);
                    SaveSystemManager::SaveField("purchases", ++purchases);
                }
                SaveSystemManager::SyncIfDue(now);
            }
            powerOff();
            SaveSystemManager::Bind(nullptr);
        }
        cut(random);
    }
    removeShim();
    eng::log::setStderrEnabled(true);
    std::printf("power cuts in play: at most %.2f s of play lost in one cut\n", worst);
}

} // namespace
} // namespace game
