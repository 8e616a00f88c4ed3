// The machine of this process: settings, clock, display, keyboard and trace.
#include "pc/machine.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <unistd.h>

namespace pc {
namespace {

// The running program's own path, for its name and its folder.
std::filesystem::path own_path() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::filesystem::path(std::string(buf, static_cast<size_t>(n)));
}

int64_t steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// How long a screenshot's file name stays in the window title.
constexpr int64_t title_note_ms = 2500;

// The user's pictures folder (xdg-user-dir PICTURES), else the home folder.
std::filesystem::path pictures_folder() {
    std::error_code ec;
    if (std::FILE* p = popen("xdg-user-dir PICTURES 2>/dev/null", "r")) {
        char line[PATH_MAX] = {};
        bool read = std::fgets(line, sizeof line, p) != nullptr;
        pclose(p);
        std::string dir = read ? line : "";
        while (!dir.empty() && (dir.back() == '\n' || dir.back() == '\r')) dir.pop_back();
        if (!dir.empty() && std::filesystem::is_directory(dir, ec)) return dir;
    }
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    return ".";
}

} // namespace

Trace::Trace(const std::string& path) : path_(path) {
    if (!path.empty()) out_.open(path, std::ios::app);
}

void Trace::line(const std::string& text) {
    if (!out_.is_open()) return;
    out_ << text << '\n';
    out_.flush();
    // A trace with a line missing would tell a wrong story: the program ends
    // at the first line it could not write.
    if (!out_) {
        out_.close();
        refuse_start("VPC_TRACE: " + path_ +
                     (program_language() == Language::spanish
                          ? ": no se puede escribir en el fichero de traza"
                          : ": the trace file cannot be written"));
    }
}

Machine::Machine(Settings settings)
    : settings_(std::move(settings)), clock_(settings_.speed), trace_(settings_.trace_path) {
    auto self = own_path();
    program_name_ = self.filename().string();
    program_dir_ = self.parent_path().string();
    display_ = std::make_unique<Display>(
        settings_.headless ? make_headless_backend() : make_window_backend(settings_.output), program_name_);
    // Every program that needs a window says the same when there is none.
    display_->on_no_output([this] {
        const bool spanish = program_language() == Language::spanish;
        std::string reason = display_->backend().no_output_reason();
        if (reason.empty()) reason = spanish ? "no hay pantalla gráfica" : "no display found";
        std::fprintf(stderr,
                     spanish ? "%s: %s (con VPC_DISPLAY=headless funciona sin ella)\n"
                             : "%s: %s (VPC_DISPLAY=headless runs without one)\n",
                     program_name_.c_str(), reason.c_str());
        end(1);
    });
    cpu_.on_interrupt_flag([this](bool enabled) { clock_.hold_events(!enabled); });
}

Machine::~Machine() = default;

std::string Machine::drive_folder(char letter) {
    std::string folder = settings_.drive_folder(letter);
    if (settings_.default_drive_k && !folder.empty() && (letter == 'k' || letter == 'K')) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(folder) / "files", ec);
        if (ec) return "";
        settings_.default_drive_k = false; // made: from now on it is a drive like another
    }
    return folder;
}

#ifndef __EMSCRIPTEN__
namespace {
// A program started from a desktop menu has no terminal to show its
// standard error: with a display at hand (and a window asked for), the
// message also comes up in a dialog titled with the program's name.
bool error_dialog_wanted() {
    const std::string_view asked = std::getenv("VPC_DISPLAY") ? std::getenv("VPC_DISPLAY") : "";
    return !isatty(STDERR_FILENO) && (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) &&
           (asked.empty() || asked == "window");
}
} // namespace
#endif

void refuse_start(const std::string& message, int status) {
    std::fflush(nullptr);
    const std::string program = own_path().filename().string();
    std::fprintf(stderr, "%s: %s\n", program.c_str(), message.c_str());
#ifndef __EMSCRIPTEN__
    if (error_dialog_wanted()) show_error_dialog(program, message);
#endif
    std::_Exit(status);
}

namespace {
Machine* in_use = nullptr; // a Machine::Use's, over the process's own
} // namespace

Machine::Use::Use(Machine& machine) : previous_(in_use) { in_use = &machine; }
Machine::Use::~Use() { in_use = previous_; }

Machine& Machine::current() {
    if (in_use) return *in_use;
    // Made once and never destroyed: the program may end from anywhere,
    // even from inside one of the machine's own calls.
    static Machine* machine = [] {
        std::string error;
        Settings settings = Settings::read(error, program_language());
        for (const std::string& warning : settings.warnings)
            std::fprintf(stderr, "%s: %s\n", own_path().filename().c_str(), warning.c_str());
        std::optional<std::vector<ScriptItem>> script;
        if (error.empty() && settings.keys) {
            script = parse_key_script(*settings.keys, error, program_language() == Language::spanish);
            if (!script) error = "VPC_KEYS: " + error;
        }
        if (!error.empty()) refuse_start(error);
        auto* m = new Machine(std::move(settings));
        if (script) m->set_key_script(std::move(*script));
        return m;
    }();
    return *machine;
}

void Machine::service(int wait_ms) {
    // A wait for the host ends in time for the next timed event (a timer
    // tick), so that it runs when due.
    if (auto due = clock_.next_due_us(); due && wait_ms > 0) {
        uint64_t now = clock_.now_us();
        wait_ms = *due <= now ? 0 : static_cast<int>(std::min<uint64_t>(wait_ms, (*due - now + 999) / 1000));
    }
    if (display_->has_mode()) display_->backend().pump(*this, wait_ms);
    if (paused_) {
        // The picture stays and is shown again as the window needs it; the
        // program's time and its timed events wait.
        clock_.stop(true);
        show_title_notes();
        while (paused_) {
            display_->backend().pump(*this, 50);
            end_title_note_when_due();
            display_->refresh();
        }
    }
    end_title_note_when_due();
    clock_.run_due();
    display_->refresh();
}

bool Machine::wait_until_us(uint64_t until_us, const std::function<bool()>& stop) {
    // Real time sleeps in steps this long, so the window stays alive.
    constexpr uint64_t step_us = 10000;
    for (uint64_t now = clock_.now_us(); now < until_us; now = clock_.now_us()) {
        if (stop && stop()) return true;
        service();
        uint64_t next = clock_.speed() == Speed::real ? now + step_us : stop ? now + 1000 : until_us;
        next = std::min(next, until_us);
        if (clock_.now_us() < next) clock_.advance_to_us(next);
    }
    return false;
}

void Machine::tone(unsigned hz) {
    tone_hz_ = hz;
    display_->backend().tone(muted_ ? 0 : hz);
}

bool Machine::snapshot(const std::string& name) {
    if (!display_->has_mode()) return false;
    return display_->snapshot((std::filesystem::path(settings_.shots_dir) / (name + ".png")).string());
}

// A key script's snapshot is what the one who runs the script looks at: one
// that cannot be written (a name too long, a full disk) ends the run, said on
// standard error, as a setting that cannot be honoured does. Without a
// picture (a console program) there is nothing to write.
void Machine::script_shot(const std::string& name) {
    if (!display_->has_mode()) return;
    errno = 0;
    if (snapshot(name)) return;
    const int error = errno;
    std::string path = (std::filesystem::path(settings_.shots_dir) / (name + ".png")).string();
    std::fprintf(stderr, "%s: cannot write the snapshot %s%s%s\n", program_name_.c_str(), path.c_str(),
                 error ? ": " : "", error ? std::strerror(error) : "");
    end(2);
}

std::string Machine::screenshot() {
    if (!display_->has_mode()) return {};
    std::filesystem::path folder =
        settings_.shots_dir_given ? std::filesystem::path(settings_.shots_dir) : pictures_folder();
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &tm);
    std::string base = program_name_ + "-" + stamp;
    // A name nobody has, taken at once so that two shots in one second
    // cannot both have it.
    for (int n = 1; n < 1000; ++n) {
        std::string name = n == 1 ? base + ".png" : base + "-" + std::to_string(n) + ".png";
        std::string path = (folder / name).string();
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return {};
        }
        ::close(fd);
        if (display_->snapshot(path)) return path;
        std::filesystem::remove(path);
        return {};
    }
    return {};
}

void Machine::end(int status) {
    trace_.line("exit " + std::to_string(status));
    for (auto& hook : end_hooks_) hook();
    tone(0);
    display_->backend().close();
    std::fflush(nullptr);
    std::exit(status);
}

FarPtr Machine::program_routine(void (*routine)(Registers& regs)) {
    for (const auto& [known, at] : program_routines_)
        if (known == routine) return at;
    FarPtr at = cpu_.add_routine(routine);
    program_routines_.emplace_back(routine, at);
    return at;
}

void Machine::host_char(uint8_t cp437) {
    if (paused_) return resume();
    // While a script types, the host keyboard stays out of the way.
    if (key_script_typing()) return;
    keyboard_.push(cp437);
}

void Machine::host_key(uint8_t code, bool extended) {
    if (paused_) return resume();
    if (key_script_typing()) return;
    if (extended)
        keyboard_.push_extended(code);
    else
        keyboard_.push(code);
}

void Machine::host_pointer(int x, int y) {
    // While a script types, it also moves the mouse.
    if (key_script_typing()) return;
    set_pointer(x, y);
}

void Machine::host_pause() {
    if (paused_) return resume(); // a second Pause is a key like any other
    paused_ = true;
}

void Machine::resume() {
    paused_ = false;
    clock_.stop(false);
    show_title_notes();
}

// The title says what holds now: paused, the screenshot just taken, muted.
void Machine::show_title_notes() {
    std::string notes;
    auto add = [&](const std::string& note) { notes += (notes.empty() ? "" : " - ") + note; };
    if (paused_) add("pausa");
    if (title_note_until_ms_) add(display_note_);
    if (muted_) add("sin sonido");
    display_->set_title_note(notes);
}

void Machine::end_title_note_when_due() {
    if (!title_note_until_ms_ || steady_ms() < title_note_until_ms_) return;
    title_note_until_ms_ = 0;
    show_title_notes();
}

// A screenshot while paused is of the paused picture, and the pause goes on.
void Machine::host_screenshot() {
    std::string path = screenshot();
    display_note_ =
        path.empty() ? "no se pudo grabar la imagen" : std::filesystem::path(path).filename().string();
    title_note_until_ms_ = steady_ms() + title_note_ms;
    show_title_notes();
}

// Muting does not resume a pause either: the program goes on as it was,
// only unheard.
void Machine::host_mute() {
    muted_ = !muted_;
    display_->backend().tone(muted_ ? 0 : tone_hz_);
    show_title_notes();
}

void Machine::host_close() {
    if (paused_) resume();
    if (closing_) return;
    closing_ = true;
    if (close_handler_) {
        close_handler_();
        closing_ = false;
        return;
    }
    end(0);
}

void Machine::host_save() {
    // Once closing has begun, the close handler's own save is under way.
    if (save_handler_ && !closing_) save_handler_();
}

} // namespace pc
