// The PC speaker as a square wave on SDL2 audio. The device opens on the
// first tone; without one the speaker stays silent.
#include "pc/speaker.h"

#include <SDL.h>

#include <atomic>
#include <fcntl.h>
#include <unistd.h>

namespace pc {

struct Speaker::Impl {
    SDL_AudioDeviceID device = 0;
    int rate = 44100;
    std::atomic<unsigned> hz{0};
    double phase = 0; // audio thread only

    static void fill(void* self, Uint8* stream, int len) {
        auto* impl = static_cast<Impl*>(self);
        auto* out = reinterpret_cast<int16_t*>(stream);
        unsigned hz = impl->hz.load();
        int samples = len / 2;
        for (int i = 0; i < samples; ++i) {
            if (hz == 0) {
                out[i] = 0;
                continue;
            }
            impl->phase += double(hz) / impl->rate;
            if (impl->phase >= 1) impl->phase -= 1;
            out[i] = impl->phase < 0.5 ? 3000 : -3000;
        }
    }
};

namespace {

// The audio libraries under SDL report a machine without a sound card on
// standard error, line after line; a silent speaker is all the user needs.
class QuietStderr {
public:
    QuietStderr() : saved_(dup(2)) {
        int null = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, 2);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        dup2(saved_, 2);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
};

} // namespace

Speaker::Speaker(bool enabled) {
    if (enabled) impl_ = new Impl;
}

Speaker::~Speaker() {
    if (!impl_) return;
    if (impl_->device) {
        SDL_CloseAudioDevice(impl_->device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    delete impl_;
}

void Speaker::tone(unsigned hz) {
    if (!impl_) return;
    if (!impl_->device) {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            delete impl_;
            impl_ = nullptr; // no audio here: silent from now on
            return;
        }
        SDL_AudioSpec want{}, have{};
        want.freq = impl_->rate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        want.callback = &Impl::fill;
        want.userdata = impl_;
        impl_->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!impl_->device) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            delete impl_;
            impl_ = nullptr;
            return;
        }
        impl_->rate = have.freq;
        SDL_PauseAudioDevice(impl_->device, 0);
    }
    impl_->hz = hz;
}

void Speaker::off() {
    if (impl_) impl_->hz = 0;
}

} // namespace pc
