/*
 * Hands vibration requests and analytics events to the browser through small JavaScript functions
 * called synchronously from C++.
 */
#include "engine/platform/web/web_devices.h"

#include <emscripten.h>

#include "engine/analytics/json_lines_sink.h"

namespace eng {

namespace {

// clang-format off
EM_JS(void, scrap_vibrate, (int ms), {
    try {
        if (typeof navigator !== "undefined" && typeof navigator.vibrate === "function") navigator.vibrate(ms);
    } catch (e) {
    }
});
// clang-format on

// clang-format off
EM_JS(void, scrap_console_line, (const char* line), { console.log(UTF8ToString(line)); });
// clang-format on

} // namespace

void WebVibrator::vibrate(int milliseconds) {
    // Zero stays out because navigator.vibrate(0) cancels a vibration already running.
    if (milliseconds > 0) scrap_vibrate(milliseconds);
}

void ConsoleAnalyticsSink::record(const AnalyticsEvent& event) {
    // The temporary string lives until the call returns, and UTF8ToString has copied it by then.
    scrap_console_line(toJsonLine(event).c_str());
}

} // namespace eng
