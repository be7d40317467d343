#pragma once
// The browser's small devices: vibration through navigator.vibrate where the browser has it
// (elsewhere nothing happens and nothing throws: the game's visual feedback remains), and
// analytics events as lines on the browser console, the same JSON lines the desktop appends
// to its file.

#include "engine/analytics/analytics.h"
#include "engine/device/vibration.h"

namespace eng {

class WebVibrator : public Vibrator {
public:
    void vibrate(int milliseconds) override;
};

class ConsoleAnalyticsSink : public AnalyticsSink {
public:
    void record(const AnalyticsEvent& event) override;
};

} // namespace eng
