// Cost of the software mixer on the audio thread: one block of 512 frames (about 10 ms at
// 48 kHz, what the desktop device asks for) with N voices of 22.05 kHz clips sounding,
// resampled, summed and limited. The phone build mixes the same way in the browser.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/device/mixer.h"

using namespace eng;

namespace {

void BM_MixBlock(benchmark::State& state) {
    Mixer mixer(48000);
    const int voices = static_cast<int>(state.range(0));
    std::vector<float> wave(22050);
    for (std::size_t i = 0; i < wave.size(); ++i)
        wave[i] = 0.3f * std::sin(0.05f * static_cast<float>(i));
    const AudioClipId clip = mixer.addClip(AudioClip{22050, 1, wave});
    for (int i = 0; i < voices; ++i) {
        AudioSourceId s = mixer.createSource();
        mixer.setClip(s, clip);
        mixer.setLoop(s, true);
        mixer.setVolume(s, 0.5f);
        mixer.play(s);
    }
    std::vector<float> out(512 * Mixer::kChannels);
    for (auto _ : state) {
        mixer.mix(out.data(), 512);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_MixBlock)->Arg(1)->Arg(12)->Arg(40)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
