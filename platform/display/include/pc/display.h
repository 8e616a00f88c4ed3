// The display: one picture whose mode decides its size and colours, shown by a
// backend (an SDL2 window, or memory only when headless).
//
// Graphics-library modes draw straight into picture(); modes drawn from device
// memory (the VGA's text and 320x200 modes) install a renderer that fills the
// picture from that memory just before it is shown or written to a PNG.
#pragma once

#include "pc/output.h"
#include "pc/picture.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pc {

// What a backend reports of the host: keys, pointer, close requests.
class HostInput {
public:
    virtual ~HostInput() = default;
    // A typed character already in code page 437 (1..255).
    virtual void host_char(uint8_t cp437) = 0;
    // A key as a PC keyboard gives it (pc/scan_codes.h): extended, 0 then
    // its scan code; otherwise a control code (Enter 13, Ctrl+A 1, ...).
    virtual void host_key(uint8_t code, bool extended) = 0;
    // The window's own keys, which no program sees: Pause, Print Screen
    // (or Ctrl+F5) and Ctrl+F8, which mutes the speaker or lets it sound again.
    virtual void host_pause() = 0;
    virtual void host_screenshot() = 0;
    virtual void host_mute() = 0;
    // The host pointer moved over the picture; x, y in picture pixels.
    virtual void host_pointer(int x, int y) = 0;
    // The user asked to close the window.
    virtual void host_close() = 0;
    // The host asks the program to keep its work now, as closing would, and
    // to go on: a page that turns hidden or goes away, which cannot wait.
    virtual void host_save() = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    // Opens (or resizes) the output for a picture of this size. False when no
    // output can be had (no display for a window).
    virtual bool open(const std::string& title, int width, int height) = 0;
    virtual void close() = 0;
    virtual void show(const Picture& picture) = 0;
    // Delivers pending host events; waits at most wait_ms for the first one.
    virtual void pump(HostInput& input, int wait_ms) = 0;
    virtual bool is_window() const = 0;
    virtual void set_title(const std::string& title) = 0;
    // While a program has a mouse driver it draws its own pointer, and the
    // host's is hidden over the picture.
    virtual void hide_pointer_over_picture(bool hide) = 0;
    // The speaker's tone in Hz from now on; 0 is silence.
    virtual void tone(unsigned hz) = 0;
    // Why open() failed where the plain answer, no display, is not the whole
    // truth (the display is there but a library the window needs is not);
    // empty otherwise.
    virtual std::string no_output_reason() const { return {}; }
};

// Shows `message` in a dialog on the desktop titled `title`, with one button,
// and waits for the user to close it. False when no dialog can be shown (no
// display, no SDL2).
bool show_error_dialog(const std::string& title, const std::string& message);

// Memory only: the picture is kept for snapshots, the speaker is silent.
std::unique_ptr<Backend> make_headless_backend();
// An SDL2 window: resizable, 4:3 in the chosen scaling, Alt+Enter for full
// screen; the speaker on the host's audio device.
std::unique_ptr<Backend> make_window_backend(const OutputOptions& options = {});

class Display {
public:
    Display(std::unique_ptr<Backend> backend, std::string title);

    // Switches to a mode: a cleared picture of that size with `colours`
    // palette entries (the caller sets the palette). The first mode opens the
    // output. False when the output cannot be opened; the mode is then unset.
    bool set_mode(const std::string& name, int width, int height, int colours);
    // Back to no picture at all (the program's text goes to the terminal again).
    void clear_mode();
    bool has_mode() const { return !mode_.empty(); }
    const std::string& mode() const { return mode_; }

    Picture& picture() { return picture_; }
    // The picture as it stands now (runs the renderer). `live` is true for
    // the window, false for snapshots, which leave out what blinks.
    const Picture& rendered(bool live = false);
    void set_renderer(std::function<void(Picture&, bool live)> renderer);

    // Shows the picture when a host refresh is due (about 60 Hz) and it
    // differs from the one shown last; headless does nothing. force shows a
    // changed picture at once.
    void refresh(bool force = false);
    // Writes the picture as shown now to an indexed PNG.
    bool snapshot(const std::string& path);

    // What happens when a window cannot be opened (the machine ends the
    // program with one line saying why).
    void on_no_output(std::function<void()> handler) { no_output_ = std::move(handler); }
    // A note after the program's name in the window title ("pausa", the
    // name of a screenshot); empty for the name alone.
    void set_title_note(const std::string& note);

    Backend& backend() { return *backend_; }

private:
    std::unique_ptr<Backend> backend_;
    std::string title_;
    std::string mode_;
    Picture picture_;
    Picture shown_; // what the window shows now, to send only a changed picture
    std::function<void(Picture&, bool)> renderer_;
    std::function<void()> no_output_;
    // When a picture was last sent; at first the clock's start.
    std::chrono::steady_clock::time_point last_show_{};
    bool open_ = false;
};

} // namespace pc
