// The PC speaker's sound: a square wave at the tone the program set, as
// samples for whichever backend plays them (the window's audio device).
// Notes start and stop with a short ramp so that their edges do not click.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

namespace pc {

class SquareWave {
public:
    // volume_percent 0..100; 50 is the speaker's usual loudness.
    SquareWave(int rate_hz, int volume_percent);

    // The tone from now on; 0 is silence. Safe to call from another thread
    // than the one filling samples.
    void tone(unsigned hz) { hz_.store(hz, std::memory_order_relaxed); }
    unsigned tone() const { return hz_.load(std::memory_order_relaxed); }

    // Writes the next samples (mono, signed 16-bit).
    void fill(std::span<int16_t> out);

    // Samples a note takes to reach full loudness, or silence after it ends.
    static constexpr int ramp_samples(int rate_hz) { return rate_hz / 500; } // 2 ms

private:
    std::atomic<unsigned> hz_{0};
    int rate_hz_;
    int amplitude_;
    double phase_ = 0;         // 0..1 through the wave's period
    double gain_ = 0;          // 0..1, the ramp at a note's edges
    unsigned sounding_hz_ = 0; // the tone heard, kept while a note fades out
};

} // namespace pc
