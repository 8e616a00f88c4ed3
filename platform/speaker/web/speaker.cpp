// The PC speaker in the browser: a square-wave oscillator of the page's
// WebAudio context (web/shell/dalvent.js, Module.dalvent.tone). The page
// resumes the audio context on the user's first key or click, as browsers
// require; until then tones are silent. Headless, there is no sound at all.
#include "pc/speaker.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, web_speaker_tone, (unsigned hz), {
    var d = Module.dalvent;
    if (d && d.tone) d.tone(hz);
});
// clang-format on

namespace pc {

// The page keeps the sound; this side remembers only whether to make any.
struct Speaker::Impl {};

Speaker::Speaker(bool enabled) {
    if (enabled) impl_ = new Impl;
}

Speaker::~Speaker() {
    off();
    delete impl_;
}

void Speaker::tone(unsigned hz) {
    if (impl_) web_speaker_tone(hz);
}

void Speaker::off() {
    if (impl_) web_speaker_tone(0);
}

} // namespace pc
