/*
 * Pins down evaluate() in three ways: by the two ends that the curves share, by known points on
 * single curves, and by the peaks of OutBack and OutBounce.
 */
#include <gtest/gtest.h>

#include "engine/tween/ease.h"

using namespace eng;

TEST(Ease, EveryCurveStartsAtZeroAndLandsOnOne) {
    // Walks the enum by its integer values, so a curve numbered after InOutBounce would not be
    // covered.
    for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
        SCOPED_TRACE(e);
        EXPECT_NEAR(evaluate(static_cast<Ease>(e), 0), 0, 1e-6f);
        EXPECT_EQ(evaluate(static_cast<Ease>(e), 1), 1.0f);
        // Times outside the tween are clamped.
        EXPECT_NEAR(evaluate(static_cast<Ease>(e), -0.5f), 0, 1e-6f);
        EXPECT_EQ(evaluate(static_cast<Ease>(e), 2), 1.0f);
    }
}

TEST(Ease, CurveValues) {
    // Worked points: InOutQuad at 0.25 is 2 * 0.25^2 = 0.125, and OutBounce at 1 / 2.75 is where
    // its first arc, 7.5625 * t^2, reaches 1.
    struct Case {
        Ease ease;
        float t;
        float value;
    } cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.5f, 0.5f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InOutCubic, 0.75f, 0.9375f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBounce, 0.25f, 0.47265625f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 1 / 2.75f, 1.0f},
        {Ease::OutBounce, 0.9f, 0.988125f},
        {Ease::InSine, 0.5f, 0.29289322f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(evaluate(c.ease, c.t), c.value, 1e-5f);
    }
}

TEST(Ease, OutBackOvershootsByAboutTenPercentAndOutBounceNeverDoes) {
    float backPeak = 0, bouncePeak = 0;
    // Samples 0.001 apart lie close enough together to find the OutBack peak within the 1e-3
    // tolerance below.
    for (int i = 0; i <= 1000; ++i) {
        backPeak = std::max(backPeak, evaluate(Ease::OutBack, i / 1000.0f));
        bouncePeak = std::max(bouncePeak, evaluate(Ease::OutBounce, i / 1000.0f));
    }
    EXPECT_NEAR(backPeak, 1.0998f, 1e-3f);
    EXPECT_LE(bouncePeak, 1.0f);
}
