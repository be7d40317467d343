/*
 * Checks that nested capture sinks both receive messages while alive: the outer one sees all
 * three, the inner one only those logged inside its scope. Standard error output is shared state,
 * so it is switched back on at the end.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"

using namespace eng;

TEST(Log, SinksReceivePlainMessagesAtTheirLevel) {
    log::setStderrEnabled(false);
    CaptureSink outer;
    {
        CaptureSink inner;
        log::info("All Data Cleared!");
        log::error("[SAVE] - Incorrect Data Type!");
        EXPECT_EQ(inner.entries().size(), 2u);
        EXPECT_TRUE(inner.contains(LogLevel::Error, "[SAVE] - Incorrect Data Type!"));
        EXPECT_FALSE(inner.contains(LogLevel::Warning, "[SAVE] - Incorrect Data Type!"));
    }
    log::warning("after");
    ASSERT_EQ(outer.entries().size(), 3u);
    EXPECT_EQ(outer.entries()[0], (LogEntry{LogLevel::Info, "All Data Cleared!"}));
    EXPECT_EQ(outer.count(LogLevel::Warning), 1);
    log::setStderrEnabled(true);
}
