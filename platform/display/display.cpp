// The display: mode, picture and the backend that shows it.
#include "pc/display.h"

#include <chrono>

namespace pc {
namespace {

constexpr std::chrono::milliseconds refresh_interval{16}; // about the host display's rate

} // namespace

Display::Display(std::unique_ptr<Backend> backend, std::string title)
    : backend_(std::move(backend)), title_(std::move(title)) {}

bool Display::set_mode(const std::string& name, int width, int height, int colours) {
    if (!backend_->open(title_, width, height)) {
        open_ = false;
        mode_.clear();
        if (no_output_) no_output_();
        return false;
    }
    open_ = true;
    mode_ = name;
    picture_ = Picture(width, height, colours);
    shown_ = Picture();
    renderer_ = nullptr;
    refresh(true);
    return true;
}

void Display::clear_mode() {
    mode_.clear();
    renderer_ = nullptr;
    if (open_) backend_->close();
    open_ = false;
    shown_ = Picture();
}

const Picture& Display::rendered(bool live) {
    if (renderer_) renderer_(picture_, live);
    return picture_;
}

void Display::set_renderer(std::function<void(Picture&, bool)> renderer) { renderer_ = std::move(renderer); }

void Display::refresh(bool force) {
    if (!open_ || !backend_->is_window()) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - last_show_ < refresh_interval) return;
    last_show_ = now;
    // A picture the window already shows is not sent again: at a key wait
    // nothing changes, and a present costs the host a frame of its graphics
    // (the window shows its last frame again itself when exposed or resized).
    const Picture& picture = rendered(true);
    if (picture.width() == shown_.width() && picture.height() == shown_.height() &&
        picture.pixels() == shown_.pixels() && picture.palette() == shown_.palette())
        return;
    shown_ = picture;
    backend_->show(picture);
}

void Display::set_title_note(const std::string& note) {
    backend_->set_title(note.empty() ? title_ : title_ + " - " + note);
}

bool Display::snapshot(const std::string& path) {
    if (mode_.empty()) return false;
    return rendered().write_png(path);
}

} // namespace pc
