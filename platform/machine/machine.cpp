// The machine of this process: settings, clock, display, keyboard and trace.
#include "pc/machine.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

} // namespace

Trace::Trace(const std::string& path) {
    if (!path.empty()) out_.open(path, std::ios::app);
}

void Trace::line(const std::string& text) {
    if (!out_.is_open()) return;
    out_ << text << '\n';
    out_.flush();
}

Machine::Machine(Settings settings)
    : settings_(std::move(settings)), clock_(settings_.speed), trace_(settings_.trace_path),
      speaker_(!settings_.headless), keyboard_(*this) {
    auto self = own_path();
    program_name_ = self.filename().string();
    program_dir_ = self.parent_path().string();
    display_ = std::make_unique<Display>(settings_.headless ? make_headless_backend() : make_window_backend(),
                                         program_name_);
    cpu_.on_interrupt_flag([this](bool enabled) { clock_.hold_events(!enabled); });
}

Machine::~Machine() = default;

void refuse_start(const std::string& message, int status) {
    std::fflush(nullptr);
    std::fprintf(stderr, "%s: %s\n", own_path().filename().c_str(), message.c_str());
    std::_Exit(status);
}

Machine& Machine::current() {
    // Made once and never destroyed: the program may end from anywhere,
    // even from inside one of the machine's own calls.
    static Machine* machine = [] {
        std::string error;
        Settings settings = Settings::read(error);
        std::optional<std::vector<ScriptItem>> script;
        if (error.empty() && settings.keys) {
            script = parse_key_script(*settings.keys, error);
            if (!script) error = "VPC_KEYS: " + error;
        }
        if (!error.empty()) refuse_start(error);
        auto* m = new Machine(std::move(settings));
        if (script) m->keyboard().set_script(std::move(*script));
        return m;
    }();
    return *machine;
}

void Machine::service(int wait_ms) {
    if (display_->has_mode()) display_->backend().pump(*this, wait_ms);
    clock_.run_due();
    display_->refresh();
}

bool Machine::snapshot(const std::string& name) {
    if (!display_->has_mode()) return false;
    return display_->snapshot((std::filesystem::path(settings_.shots_dir) / (name + ".png")).string());
}

void Machine::end(int status) {
    trace_.line("exit " + std::to_string(status));
    for (auto& hook : end_hooks_) hook();
    speaker_.off();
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

void Machine::host_char(uint8_t cp437) { keyboard_.push(cp437); }

void Machine::host_key(uint8_t code, bool extended) {
    if (extended)
        keyboard_.push_extended(code);
    else
        keyboard_.push(code);
}

void Machine::host_pointer(int x, int y) {
    // While a script types, it also moves the mouse.
    if (keyboard_.scripted() && !keyboard_.script_used_up()) return;
    set_pointer(x, y);
}

void Machine::host_close() {
    if (closing_) return;
    closing_ = true;
    if (close_handler_) {
        close_handler_();
        closing_ = false;
        return;
    }
    end(0);
}

} // namespace pc
