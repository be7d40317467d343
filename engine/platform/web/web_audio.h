#pragma once
// The mixer on the browser's speakers: a Web Audio context pulls stereo frames from the mixer
// on the page's thread. Phone browsers start sound only from a user gesture, so the context
// waits, suspended, for the page's first tap ("touchend"; a click or key on a desktop
// browser), also in a browser that would let it run before.
// A browser without Web Audio gets no output: open() logs a warning and the game runs silent.

#include <memory>

namespace eng {

class Mixer;

class WebAudioOutput {
public:
    static std::unique_ptr<WebAudioOutput> open(Mixer& mixer);
    ~WebAudioOutput();
    WebAudioOutput(const WebAudioOutput&) = delete;
    WebAudioOutput& operator=(const WebAudioOutput&) = delete;

    // The page went out of sight or came back: no sound while nobody looks.
    void suspend();
    void resume();

private:
    explicit WebAudioOutput(Mixer& mixer) : mixer_(mixer) {}
    friend float* webAudioMix(int frames);

    Mixer& mixer_;
};

} // namespace eng
