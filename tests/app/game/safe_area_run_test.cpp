// The command line's --safe-area, end to end: a headless picture of the town with a phone's
// notch and home bar faked shows the HUD moved inside them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/game/game_app.h"
#include "app/game/options.h"
#include "engine/core/log.h"
#include "engine/render/image.h"
#include "tests/engine/store/temp_dir.h"

namespace {

bool white(eng::Color32 c) {
    return c.r > 235 && c.g > 235 && c.b > 235;
}

// Down the column from `y`, the first row where `inside` stops holding.
template <class Inside> int edgeBelow(const eng::Image& img, int x, int y, Inside inside) {
    while (y < img.height && inside(img.pixel(x, y)))
        ++y;
    return y;
}

TEST(SafeAreaRun, TheHudMovesInsideTheFakedNotchAndHomeBar) {
    eng::log::setStderrEnabled(false);
    eng::test::TempDir dir;
    auto picture = [&](const char* name, std::vector<std::string> extra) -> std::optional<eng::Image> {
        std::vector<std::string> args{"--headless",   "--fresh",
                                      "--scene",      "1",
                                      "--save-dir",   dir.path().string(),
                                      "--screenshot", (dir / name).string(),
                                      "--at",         "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        auto parsed = app::parseOptions(args);
        EXPECT_TRUE(std::holds_alternative<app::Options>(parsed));
        ::testing::internal::CaptureStdout();
        const int code = app::runGame(std::get<app::Options>(parsed));
        ::testing::internal::GetCapturedStdout();
        if (code != 0) return std::nullopt;
        return eng::loadImage((dir / name).string());
    };
    std::optional<eng::Image> plain = picture("plain.png", {});
    if (!plain) GTEST_SKIP() << "no offscreen renderer here";
    std::optional<eng::Image> phone = picture("phone.png", {"--safe-area", "44,0,34,0"});
    ASSERT_TRUE(phone);
    eng::log::setStderrEnabled(true);

    // The money counter's white box, right of its icon: its lower edge comes down by the notch.
    const int boxBottom = edgeBelow(*plain, 85, 48, white);
    EXPECT_NEAR(boxBottom, 78, 2);
    EXPECT_NEAR(edgeBelow(*phone, 85, 48 + 44, white), boxBottom + 44, 1);
    EXPECT_FALSE(white(phone->pixel(85, 30))) << "nothing of the box is left under the notch";
    // The white letters of the tutorial's line at the bottom: each one comes up by the home bar.
    int letters = 0, moved = 0, stayed = 0;
    for (int y = 880; y < 945; ++y)
        for (int x = 100; x < 440; ++x) {
            if (!white(plain->pixel(x, y))) continue;
            ++letters;
            moved += white(phone->pixel(x, y - 34));
            stayed += white(phone->pixel(x, y));
        }
    ASSERT_GT(letters, 200) << "the line is there";
    EXPECT_GT(moved, letters * 95 / 100);
    EXPECT_LT(stayed, letters / 2);
}

} // namespace
