#include <gtest/gtest.h>

#include "app/game/options.h"

using app::Options;
using app::parseOptions;

TEST(Options, ParsesEveryFlag) {
    auto r = parseOptions({"--headless", "--seconds", "12.5", "--seed", "42", "--save-dir", "/tmp/s", "--fresh",
                           "--screenshot", "shot.png", "--at", "3", "--scene", "2", "--mute"});
    ASSERT_TRUE(std::holds_alternative<Options>(r)) << std::get<std::string>(r);
    const Options& o = std::get<Options>(r);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.seconds, 12.5);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.saveDir, "/tmp/s");
    EXPECT_TRUE(o.fresh);
    EXPECT_EQ(o.screenshot, "shot.png");
    EXPECT_EQ(o.at, 3.0);
    EXPECT_EQ(o.scene, 2);
    EXPECT_TRUE(o.mute);
}

TEST(Options, WrongArgumentsNameTheProblem) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--seconds"}, "--seconds needs a number of seconds"},
        {{"--seconds", "ten"}, "--seconds: 'ten' is not a number of seconds"},
        {{"--seconds", "-1"}, "--seconds: '-1' is not a number of seconds"},
        {{"--seconds", "nan"}, "--seconds: 'nan' is not a number of seconds"},
        {{"--seed", "-3"}, "--seed: '-3' is not a whole number"},
        {{"--seed", "1.5"}, "--seed: '1.5' is not a whole number"},
        {{"--save-dir"}, "--save-dir needs a folder"},
        {{"--at", "2"}, "--at needs --screenshot"},
        {{"--scene", "town"}, "--scene: 'town' is not a build index"},
        {{"--fly"}, "unknown argument '--fly'"},
    };
    for (const Case& c : cases) {
        auto r = parseOptions(c.args);
        ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.error;
        EXPECT_EQ(std::get<std::string>(r), c.error);
    }
}
