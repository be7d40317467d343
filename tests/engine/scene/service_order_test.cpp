// Services run each stage in their declared order, whichever was asked for first; one of the
// same order keeps its place by first use, and one asked for during a stage joins that stage
// when its place comes after the running one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/engine.h"

namespace eng {
namespace {

std::vector<std::string> heard;

template <int Order, char Name> struct Spy : Service {
    static constexpr int kOrder = Order;
    explicit Spy(Engine&) {}
    void onStage(Stage stage) override {
        if (stage == Stage::EndOfFrame) heard.push_back(std::string(1, Name));
    }
};

using Early = Spy<ServiceOrder::kInput, 'i'>;
using Middle = Spy<ServiceOrder::kGame, 'g'>;
using SecondMiddle = Spy<ServiceOrder::kGame, 'h'>;
using Late = Spy<ServiceOrder::kTweens, 't'>;

TEST(ServiceOrder, StagesRunByTheDeclaredOrderThenByFirstUse) {
    heard.clear();
    Engine engine;
    engine.service<Late>();
    engine.service<SecondMiddle>();
    engine.service<Early>();
    engine.service<Middle>();
    engine.runStage(Stage::EndOfFrame);
    EXPECT_EQ(heard, (std::vector<std::string>{"i", "h", "g", "t"}));
}

// Asks for two more services the first time it runs: one placed before it, one after.
struct Asker : Service {
    static constexpr int kOrder = ServiceOrder::kGame;
    explicit Asker(Engine& e) : engine(e) {}
    Engine& engine;
    void onStage(Stage stage) override {
        if (stage != Stage::EndOfFrame) return;
        heard.push_back("a");
        engine.service<Early>();
        engine.service<Late>();
    }
};

TEST(ServiceOrder, OneAskedForDuringAStageRunsInItOnlyAfterTheRunningOne) {
    heard.clear();
    Engine engine;
    engine.service<Asker>();
    engine.runStage(Stage::EndOfFrame);
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "t"})); // each runs once; the early one next time
    heard.clear();
    engine.runStage(Stage::EndOfFrame);
    EXPECT_EQ(heard, (std::vector<std::string>{"i", "a", "t"}));
}

} // namespace
} // namespace eng
