// The PC speaker: a square-wave tone through SDL2 audio, silent when there is
// no audio device (or when headless).
#pragma once

namespace pc {

class Speaker {
public:
    explicit Speaker(bool enabled);
    ~Speaker();
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    void tone(unsigned hz);
    void off();

private:
    struct Impl;
    Impl* impl_ = nullptr;
};

} // namespace pc
