// The emulated PC of this process. A Machine owns the clock, the display, the
// keyboard (a key script or the host), the host pointer and the trace; the
// free functions in pc/ that the programs call are a thin facade over the one
// machine the process runs on, Machine::current().
//
// Start reading at Machine::current() and Machine::service().
#pragma once

#include "pc/clock.h"
#include "pc/cpu.h"
#include "pc/display.h"
#include "pc/keyboard.h"
#include "pc/keyscript.h"
#include "pc/settings.h"

#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pc {

// The observable events of VPC_TRACE, one line each.
class Trace {
public:
    explicit Trace(const std::string& path);
    void line(const std::string& text);

private:
    std::string path_;
    std::ofstream out_;
};

// Base of the devices a machine owns.
class Device {
public:
    virtual ~Device() = default;
};

class Machine : private HostInput {
public:
    explicit Machine(Settings settings);
    ~Machine() override;
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // The process's machine, built from the settings on first use. A setting
    // it cannot honour ends the program there, through refuse_start().
    // While a Machine::Use is in scope, the machine it names instead.
    static Machine& current();

    // Serves the facade from `machine` for the guard's lifetime, so that a
    // test can give each case a machine of its own.
    class Use {
    public:
        explicit Use(Machine& machine);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        Machine* previous_;
    };

    const Settings& settings() const { return settings_; }
    // Folder that drive `letter` maps to, as the settings say; the default
    // drive K is made, with its files folder, on first use. Empty: unmapped,
    // or the default drive K cannot be made.
    std::string drive_folder(char letter);
    Clock& clock() { return clock_; }
    Display& display() { return *display_; }
    // The keyboard buffer; the program reads it through read_key() and poll_key().
    Keyboard& keyboard() { return keyboard_; }
    Trace& trace() { return trace_; }
    // Memory, ports and interrupt vectors, for the devices of real-mode programs.
    Cpu& cpu() { return cpu_; }

    // Devices that attach themselves on first use (VGA, mouse, timer, XMS):
    //   auto& vga = machine.device<Vga>([&] { return std::make_unique<Vga>(machine); });
    template <class T, class Make> T& device(Make make) {
        for (auto& d : devices_)
            if (auto* t = dynamic_cast<T*>(d.get())) return *t;
        devices_.push_back(make());
        return static_cast<T&>(*devices_.back());
    }

    // The folder the running program lives in.
    const std::string& program_dir() const { return program_dir_; }

    // True once the program has a screen (a graphics or VGA mode was set):
    // its keys then come from the script or the window, not standard input.
    bool has_screen() const { return has_screen_; }
    void set_has_screen() { has_screen_ = true; }

    // Host pointer position in picture pixels (window or {mouse:X,Y}).
    int pointer_x() const { return pointer_x_; }
    int pointer_y() const { return pointer_y_; }
    void set_pointer(int x, int y) {
        pointer_x_ = x;
        pointer_y_ = y;
    }

    // The keys the program reads (keys.cpp): a key script types them while
    // there is one, and its actions ({wait}, {shot}, {mouse}) run here in
    // this machine's time; without one, or in the window once it is used up,
    // the host's keys come. Headless, nobody but the script can type: when
    // the program wants a key the script no longer has, the last picture is
    // kept as exit.png and the program ends with status 3.
    void set_key_script(std::vector<ScriptItem> items);
    bool key_script_typing() const { return scripted_ && !script_.empty(); }
    bool key_script_used_up() const { return scripted_ && script_.empty(); }
    // Poll: runs the actions at the head of the script, then answers whether a
    // key is waiting. A poll that finds none moves the clock on by 1 ms.
    // `program_spin`: the program itself asks (kbhit), so that one asking
    // again at once after an empty answer, doing nothing between, is
    // spinning on it and may be kept waiting for the host's next event.
    bool poll_key(bool program_spin = false);
    // Blocking read of one byte.
    uint8_t read_key();
    // Takes the next whole key without waiting, if there is one (0 + scan
    // come together). Used by the console box to hand keys to a child.
    bool take_key(std::vector<uint8_t>& key);

    // Keeps the machine alive while the program computes or waits: pumps host
    // events (waiting at most wait_ms for one), runs due timed events and shows
    // the picture when a refresh is due.
    // While paused (the window's Pause key), this waits here with the clock
    // stopped until the next key, which resumes and is not given to the program.
    void service(int wait_ms = 0);
    // Lets program time run to until_us while the window is served: at
    // instant speed the clock jumps, in real time it sleeps in short steps.
    // `stop`, asked before each step, ends the wait early (true is returned);
    // a stop that polls the keyboard moves the clock itself, so at instant
    // speed the wait then goes on in steps of a millisecond.
    bool wait_until_us(uint64_t until_us, const std::function<bool()>& stop = {});
    bool paused() const { return paused_; }

    // The speaker's tone, played by the display's backend; 0 is silence.
    void tone(unsigned hz);

    // Writes a snapshot NAME.png into VPC_SHOTS.
    bool snapshot(const std::string& name);
    // Writes the picture to <program>-<date>-<time>.png in VPC_SHOTS, or the
    // user's pictures folder, never over another file; the path, or empty.
    std::string screenshot();

    // Ends the program: traces "exit STATUS", closes the output, exits.
    [[noreturn]] void end(int status);
    // What closing the window does; by default the program ends with status 0.
    void set_close_handler(std::function<void()> handler) { close_handler_ = std::move(handler); }
    // What keeping the program's work without ending does (a page that goes
    // away saves this way); by default nothing: the work is kept as it is made.
    // It runs at once, from the host, so it must not wait for anything.
    void set_save_handler(std::function<void()> handler) { save_handler_ = std::move(handler); }

    // Hooks run at end() before the process exits (sound off, terminal reset).
    void at_end(std::function<void()> fn) { end_hooks_.push_back(std::move(fn)); }

    // The far address of a routine of the program, registered with the CPU
    // on first use (see setvect).
    FarPtr program_routine(void (*routine)(Registers& regs));

private:
    void host_char(uint8_t cp437) override;
    void host_key(uint8_t code, bool extended) override;
    void host_pointer(int x, int y) override;
    void host_close() override;
    void host_save() override;
    void host_pause() override;
    void host_screenshot() override;
    void host_mute() override;
    void resume();
    void end_title_note_when_due();
    bool run_script_head(bool blocking);
    // A key script's {shot:NAME}: one that cannot be written ends the run.
    void script_shot(const std::string& name);
    void key_script_used_up_now();
    void show_title_notes();

    Settings settings_;
    Clock clock_;
    Trace trace_;
    Cpu cpu_;
    std::unique_ptr<Display> display_;
    Keyboard keyboard_;
    std::deque<ScriptItem> script_;
    bool scripted_ = false;
    bool script_waiting_ = false; // a {wait} item is at the head
    // When the last poll that found no key returned, in program time. A poll
    // asked less than spin_gap_us after it is the program spinning on poll_key().
    static constexpr uint64_t spin_gap_us = 200;
    static constexpr int spin_wait_ms = 10;
    uint64_t last_empty_poll_us_ = 0;
    uint64_t script_wait_until_us_ = 0;
    std::string program_name_, program_dir_;
    bool has_screen_ = false;
    int pointer_x_ = 0, pointer_y_ = 0;
    bool closing_ = false;
    bool paused_ = false;
    bool muted_ = false;              // Ctrl+F8: the speaker is silent while the program plays on
    unsigned tone_hz_ = 0;            // the tone the program plays, heard again on unmuting
    int64_t title_note_until_ms_ = 0; // a screenshot's name shows in the title until then
    std::string display_note_;
    std::function<void()> close_handler_;
    std::function<void()> save_handler_;
    std::vector<std::function<void()>> end_hooks_;
    std::vector<std::pair<void (*)(Registers&), FarPtr>> program_routines_;
    std::vector<std::unique_ptr<Device>> devices_;
};

// A device of the current machine kept at hand, for calls that come very
// often (every printf, every graphics call): the machine's devices are
// searched once for each machine, not at each call. A device kept this way
// calls forget() as it goes, with its machine, so a later machine gets its own.
template <class T> class DeviceAtHand {
public:
    T& of(Machine& machine) {
        if (device_ && machine_ == &machine) return *device_;
        device_ = &machine.device<T>([&] { return std::make_unique<T>(machine); });
        machine_ = &machine;
        return *device_;
    }
    void forget(const T* device) {
        if (device_ == device) device_ = nullptr, machine_ = nullptr;
    }

private:
    T* device_ = nullptr;
    Machine* machine_ = nullptr;
};

// Ends a program that cannot start: one line "PROGRAM: MESSAGE" on standard
// error, then `status` (2: a setting that cannot be honoured). Nothing of the
// program has run yet, so nothing is traced and no file has been touched.
[[noreturn]] void refuse_start(const std::string& message, int status = 2);

// ---- Facade: the run-time library's clock, speaker and exit. ----

// Waits ms milliseconds of program time (traced as "delay MS").
void delay(unsigned ms);
// Starts a square-wave tone of hz Hz (traced as "sound HZ"); nosound stops it.
void sound(unsigned hz);
void nosound();
// Seconds since the epoch: the host's, or VPC_CLOCK's start moved on with the
// program clock.
std::time_t time(std::time_t* out = nullptr);
// "Wed Jan  2 02:03:55 1980\n": English day and month, as the C library writes it.
char* ctime(const std::time_t* t);
// Ends the program with a status (traced).
[[noreturn]] void exit(int status);
// Takes over what closing the window does.
void on_close(std::function<void()> handler);
// What keeping the program's work without ending it does (see
// Machine::set_save_handler).
void on_save(std::function<void()> handler);

// ---- Facade: real-mode services of the machine's CPU. ----
void int86(int n, Registers& regs);
uint8_t inportb(uint16_t port);
void outportb(uint16_t port, uint8_t value);
void disable(); // cli
void enable();  // sti
FarPtr getvect(int n);
void setvect(int n, FarPtr routine);
// Installs a routine of the program as the handler of interrupt n. The same
// routine keeps one far address for the life of the machine, so getvect
// answers it each time.
void setvect(int n, void (*routine)(Registers& regs));
// Far call to the routine at `where`: an interrupt routine called with the
// flags pushed (the routine a hook found), or a driver's entry point.
void farcall(FarPtr where, Registers& regs);
uint8_t peekb(uint16_t segment, uint16_t offset);
void pokeb(uint16_t segment, uint16_t offset, uint8_t value);
// A 16-bit word of memory, low byte first.
uint16_t peek(uint16_t segment, uint16_t offset);
void poke(uint16_t segment, uint16_t offset, uint16_t value);

} // namespace pc
