// A milestone is reported only once the save that makes it stick is committed: a kill
// between the report and the commit used to repeat the report on the next run, and the
// funnel counted the step twice.

#include <gtest/gtest.h>

#include "tests/game/core/game_scene.h"

namespace game {
namespace {

using Names = std::vector<std::string>;

// A store whose commits can be refused, as a full disk or a kill before the commit would.
class RefusingStore : public eng::MemoryStore {
public:
    bool refuse = false;

protected:
    bool write(std::string_view key, const eng::StoreValue& value) override {
        return !refuse && MemoryStore::write(key, value);
    }
    bool writeAll(const std::vector<eng::StoreEntry>& entries) override {
        return !refuse && MemoryStore::writeAll(entries);
    }
};

struct Rebind {
    explicit Rebind(eng::KeyValueStore& store, eng::KeyValueStore& back) : back_(back) {
        SaveSystemManager::Bind(&store);
    }
    ~Rebind() { SaveSystemManager::Bind(&back_); }
    eng::KeyValueStore& back_;
};

TEST(EventsAfterCommit, AReportWaitsForTheCommitOfTheSavesBeforeItAndKeepsItsOrder) {
    eng::log::setStderrEnabled(false);
    RefusingStore store;
    SaveSystemManager::Bind(&store);
    std::vector<std::string> sent;
    auto report = [&](std::string what) {
        return [&sent, &store, what] {
            sent.push_back(what + " at " + std::to_string(store.getInt("step", -1)));
        };
    };

    SaveSystemManager::AfterCommit(report("nothing waits")); // goes at once
    {
        SaveBatch together;
        SaveSystemManager::SaveField("step", 1);
        SaveSystemManager::AfterCommit(report("first"));
        SaveSystemManager::AfterCommit(report("second"));
        EXPECT_EQ(sent.size(), 1u) << "not while the batch is open";
    }
    EXPECT_EQ(sent, (Names{"nothing waits at -1", "first at 1", "second at 1"}));

    store.refuse = true;
    {
        SaveBatch together;
        SaveSystemManager::SaveField("step", 2);
        SaveSystemManager::AfterCommit(report("refused"));
    }
    SaveSystemManager::AfterCommit(report("after it"));
    EXPECT_EQ(sent.size(), 3u) << "nothing goes out while the step's commit has not happened";
    store.refuse = false;
    SaveSystemManager::SaveField("other", 0); // the next commit takes the kept saves along
    EXPECT_EQ(sent,
              (Names{"nothing waits at -1", "first at 1", "second at 1", "refused at 2", "after it at 2"}));
    SaveSystemManager::Bind(nullptr);
    eng::log::setStderrEnabled(true);
}

TEST(EventsAfterCommit, ATutorialStepIsReportedOnlyOnceItsStepIsSaved) {
    test::GameScene g;
    g.load();
    g.runner.stepFrame();
    g.sink.clear();
    RefusingStore refusing;
    Rebind rebind(refusing, g.store);

    refusing.refuse = true; // the commit of the step does not happen: as if killed before it
    g.tutorial->OnCompleteTutorialStep(0, true, true);
    EXPECT_EQ(g.tutorial->activeTutorialIndex, 1);
    EXPECT_TRUE(g.sink.events().empty()) << g.designEvents().front();

    refusing.refuse = false;
    SaveSystemManager::SaveField("somethingElse", 1);
    EXPECT_EQ(refusing.getInt("activeTutorialIndex", -1), 1);
    EXPECT_EQ(g.designEvents(), (Names{"TutorialStepCompleted: 0", "TutorialStepStarted: 1"}));
    EXPECT_EQ(g.sink.names(eng::AnalyticsSource::PublisherKit),
              (Names{"TutorialStepCompleted", "TutorialStepStarted"}));
}

} // namespace
} // namespace game
