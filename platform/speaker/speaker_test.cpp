// The speaker's square wave: the pitch asked for, the loudness set, and notes
// that start and end without a click.
#include "pc/speaker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace pc {
namespace {

constexpr int rate = 44100;

std::vector<int16_t> samples(SquareWave& wave, size_t n) {
    std::vector<int16_t> out(n, 1234);
    wave.fill(out);
    return out;
}

int sign_changes(const std::vector<int16_t>& s) {
    int n = 0;
    for (size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n;
}

TEST(SquareWave, PlaysThePitchAskedFor) {
    for (unsigned hz : {110u, 440u, 1000u, 3520u}) {
        SquareWave wave(rate, 50);
        wave.tone(hz);
        // One second: two sign changes a period.
        EXPECT_NEAR(sign_changes(samples(wave, rate)), 2 * int(hz), 2) << hz << " Hz";
    }
}

TEST(SquareWave, NoteEdgesRampInsteadOfJumping) {
    const int ramp = SquareWave::ramp_samples(rate);
    SquareWave wave(rate, 100);
    wave.tone(440);
    auto start = samples(wave, rate / 10);
    int peak = 0;
    for (int16_t s : start) peak = std::max(peak, std::abs(int(s)));
    ASSERT_GT(peak, 3000);
    // The loudness grows by at most a ramp step each sample at the start.
    for (int i = 0; i < ramp; ++i) EXPECT_LE(std::abs(int(start[size_t(i)])), (i + 1) * peak / ramp + 1) << i;

    wave.tone(0);
    auto end = samples(wave, size_t(ramp) * 2);
    // Fading out, the wave never comes back to full loudness at once ...
    for (int i = 0; i < ramp; ++i)
        EXPECT_LE(std::abs(int(end[size_t(i)])), (ramp - i) * peak / ramp + 1) << i;
    // ... and then it is silent.
    for (size_t i = size_t(ramp); i < end.size(); ++i) EXPECT_EQ(end[i], 0) << i;
}

TEST(SquareWave, VolumeScalesTheWave) {
    auto peak_at = [](int volume) {
        SquareWave wave(rate, volume);
        wave.tone(440);
        int peak = 0;
        for (int16_t s : samples(wave, rate / 10)) peak = std::max(peak, std::abs(int(s)));
        return peak;
    };
    EXPECT_EQ(peak_at(0), 0);
    EXPECT_NEAR(peak_at(100), 2 * peak_at(50), 2);
    SquareWave silent(rate, 50);
    for (int16_t s : samples(silent, 1000)) EXPECT_EQ(s, 0); // no tone asked for
}

} // namespace
} // namespace pc
