// The speaker's square wave, with a ramp at the start and end of each note.
#include "pc/speaker.h"

#include <algorithm>

namespace pc {
namespace {

// Peak sample of a square wave at full volume: loud enough, with headroom.
constexpr int full_amplitude = 6000;

} // namespace

SquareWave::SquareWave(int rate_hz, int volume_percent)
    : rate_hz_(std::max(1, rate_hz)), amplitude_(full_amplitude * std::clamp(volume_percent, 0, 100) / 100) {}

void SquareWave::fill(std::span<int16_t> out) {
    const unsigned hz = tone();
    const double step = 1.0 / std::max(1, ramp_samples(rate_hz_));
    if (hz != 0) sounding_hz_ = hz; // a new pitch goes on from the same phase
    for (auto& sample : out) {
        gain_ = hz != 0 ? std::min(1.0, gain_ + step) : std::max(0.0, gain_ - step);
        if (gain_ == 0) {
            sample = 0;
            phase_ = 0;
            continue;
        }
        phase_ += double(sounding_hz_) / rate_hz_;
        phase_ -= static_cast<int>(phase_);
        double level = phase_ < 0.5 ? 1.0 : -1.0;
        sample = static_cast<int16_t>(level * gain_ * amplitude_);
    }
}

} // namespace pc
