#include "engine/platform/web/web_audio.h"

#include <emscripten.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/device/mixer.h"

namespace eng {

namespace {

// The page has one output; the audio callback finds it here.
WebAudioOutput* active = nullptr;
std::vector<float> mixBuffer;

constexpr int kFramesPerCallback = 2048; // ~43 ms at 48 kHz: room for a slow game frame

// The sample rate the context got (the mixer's when the browser grants it), or 0 when the
// browser has no Web Audio. Module.scrapAudio is what the page and its tests look at.
// clang-format off
EM_JS(int, scrap_audio_open, (int rate, int frames), {
    var AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) return 0;
    var ctx;
    try {
        ctx = new AC({sampleRate: rate});
    } catch (e) {
        try {
            ctx = new AC();
        } catch (e2) {
            return 0;
        }
    }
    var node = ctx.createScriptProcessor(frames, 0, 2);
    node.onaudioprocess = function(ev) {
        var out = ev.outputBuffer;
        var n = out.length;
        var at = _scrap_web_audio_mix(n) >> 2;
        var left = out.getChannelData(0);
        var right = out.getChannelData(1);
        for (var i = 0; i < n; i++) {
            left[i] = HEAPF32[at + 2 * i];
            right[i] = HEAPF32[at + 2 * i + 1];
        }
    };
    node.connect(ctx.destination);
    // Some browsers let a context run at once (Chromium with user-gesture-required does): the
    // game's sound still waits for the first tap, in every browser alike.
    if (ctx.state === "running") ctx.suspend();
    var audio = {context: ctx, node: node, hidden: false, unlockedBy: null};
    var unlock = function(ev) {
        if (!audio.unlockedBy) audio.unlockedBy = ev.type;
        if (!audio.hidden && ctx.state !== "running") ctx.resume();
    };
    ["touchend", "click", "keydown"].forEach(function(type) { document.addEventListener(type, unlock, true); });
    Module.scrapAudio = audio;
    return ctx.sampleRate;
});
// clang-format on

// clang-format off
EM_JS(void, scrap_audio_set_hidden, (int hidden), {
    var audio = Module.scrapAudio;
    if (!audio) return;
    audio.hidden = !!hidden;
    if (hidden) {
        if (audio.context.state === "running") audio.context.suspend();
    } else if (audio.unlockedBy && audio.context.state === "suspended") {
        // Granted again without a gesture once the page had one; otherwise the next tap does it.
        audio.context.resume();
    }
});
// clang-format on

// clang-format off
EM_JS(void, scrap_audio_close, (), {
    var audio = Module.scrapAudio;
    if (!audio) return;
    audio.node.disconnect();
    audio.context.close();
    Module.scrapAudio = null;
});
// clang-format on

} // namespace

float* webAudioMix(int frames) {
    mixBuffer.assign(static_cast<std::size_t>(frames) * Mixer::kChannels, 0.0f);
    if (active) active->mixer_.mix(mixBuffer.data(), frames);
    return mixBuffer.data();
}

std::unique_ptr<WebAudioOutput> WebAudioOutput::open(Mixer& mixer) {
    int rate = scrap_audio_open(mixer.sampleRate(), kFramesPerCallback);
    if (rate == 0) {
        log::warning("this browser has no Web Audio: the game plays without sound");
        return nullptr;
    }
    if (rate != mixer.sampleRate())
        log::warning("the browser plays sound at " + std::to_string(rate) + " Hz, not the mixer's " +
                     std::to_string(mixer.sampleRate()) + " Hz: sounds play at the wrong pitch");
    std::unique_ptr<WebAudioOutput> output(new WebAudioOutput(mixer));
    mixBuffer.reserve(static_cast<std::size_t>(kFramesPerCallback) * Mixer::kChannels);
    active = output.get();
    return output;
}

WebAudioOutput::~WebAudioOutput() {
    if (active == this) active = nullptr;
    scrap_audio_close();
}

void WebAudioOutput::suspend() {
    scrap_audio_set_hidden(1);
}
void WebAudioOutput::resume() {
    scrap_audio_set_hidden(0);
}

} // namespace eng

extern "C" EMSCRIPTEN_KEEPALIVE float* scrap_web_audio_mix(int frames) {
    return eng::webAudioMix(frames);
}
