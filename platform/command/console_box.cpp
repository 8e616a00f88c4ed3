// The console box: see console_box.h. Start reading at ConsoleBox::run().
#include "console_box.h"

#include "exec_array.h"
#include "pc/console.h"
#include "pc/cp437.h"
#include "pc/fonts.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#ifdef __EMSCRIPTEN__
#include "web/page_programs.h" // the browser build's children run in pages
#endif

namespace pc {
namespace {

// A text cell as a PC's BIOS draws one in a 480-line graphics mode: the 8x16
// font of the VGA's text mode.
constexpr int cell_w_px = 8, cell_h_px = 16;
constexpr int box_columns = 78, box_rows = 25;
constexpr uint8_t text_ink = 7, box_ground = 0, frame_ink = 15;
constexpr int frame_gap_px = 4; // between the cells and the frame line
// How long a child may go on after its parent has ended before it is stopped.
constexpr int finish_timeout_ms = 10000;
// How long the box stays up, at real speed, when its program's last text came
// after its last key wait: long enough to read a closing message.
constexpr unsigned last_text_hold_ms = 1500;

// Whether the child has ended, without waiting; `status` as waitpid gives it.
bool child_ended(pid_t child, int& status) {
#ifdef __EMSCRIPTEN__
    return page_child_ended(child, status);
#else
    return ::waitpid(child, &status, WNOHANG) == child;
#endif
}

} // namespace

ConsoleBox::ConsoleBox(Machine& machine, std::string title)
    : machine_(machine), title_(std::move(title)), saved_(machine.display().picture()) {
    const Picture& picture = machine.display().picture();
    screen_ = std::make_unique<TerminalScreen>(std::clamp(picture.width() / cell_w_px - 2, 1, box_columns),
                                               std::clamp(picture.height() / cell_h_px - 2, 1, box_rows));
    redraw();
}

ConsoleBox::~ConsoleBox() {
    machine_.display().picture() = saved_;
    machine_.display().refresh(true);
}

void ConsoleBox::redraw() {
    Picture& picture = machine_.display().picture();
    const int width = screen_->columns() * cell_w_px, height = screen_->rows() * cell_h_px;
    const int left = (picture.width() - width) / 2, top = (picture.height() - height) / 2;
    // Ground, then a frame line two pixels wide around the cells.
    for (int y = top - frame_gap_px - 2; y < top + height + frame_gap_px + 2; ++y)
        for (int x = left - frame_gap_px - 2; x < left + width + frame_gap_px + 2; ++x) {
            if (!picture.contains(x, y)) continue;
            bool frame = x < left - frame_gap_px || x >= left + width + frame_gap_px ||
                         y < top - frame_gap_px || y >= top + height + frame_gap_px;
            picture.set(x, y, frame ? frame_ink : box_ground);
        }
    for (int row = 0; row < screen_->rows(); ++row)
        for (int column = 0; column < screen_->columns(); ++column)
            draw_glyph_8x16(picture, left + column * cell_w_px, top + row * cell_h_px,
                            screen_->at(column, row), text_ink, box_ground);
    // The command's name in the top frame line.
    std::string title = " " + title_ + " ";
    title.resize(std::min(title.size(), static_cast<size_t>(screen_->columns())));
    int x = left + (width - static_cast<int>(title.size()) * cell_w_px) / 2;
    for (char c : title) {
        draw_glyph_8x16(picture, x, top - frame_gap_px - 2 - cell_h_px / 2 + 1, static_cast<uint8_t>(c),
                        frame_ink, box_ground);
        x += cell_w_px;
    }
    machine_.display().refresh();
}

bool ConsoleBox::keys_may_come() const {
    if (!machine_.settings().headless) return true;
    return machine_.key_script_typing();
}

void ConsoleBox::show(std::string_view cp437, unsigned hold_ms) {
    screen_->feed(cp437_to_utf8(cp437));
    redraw();
    // The poll runs the script's {shot}s too.
    machine_.wait_until_us(machine_.clock().now_us() + uint64_t{hold_ms} * 1000,
                           [this] { return keys_may_come() && machine_.poll_key(); });
}

// Reads what the child has written so far and shows it. Once the child has
// ended and its terminal hung up, there is simply nothing more to read.
bool ConsoleBox::pump_output(bool draw) {
    char buffer[4096];
    bool changed = false;
    for (;;) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
        ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        screen_->feed(std::string_view(buffer, static_cast<size_t>(n)));
        changed = true;
    }
    if (changed && draw) redraw();
    return changed;
}

// Tells a child of ours that its input has ended.
void ConsoleBox::send_end_of_input() {
    [[maybe_unused]] ssize_t n =
        ::write(master_, console_box_end_of_input.data(), console_box_end_of_input.size());
}

int ConsoleBox::run(const std::string& program, const std::vector<std::string>& args,
                    const std::vector<std::string>& environment) {
    std::vector<char*> argv = exec_array(args), envp = exec_array(environment);

    winsize size{};
    size.ws_col = static_cast<unsigned short>(screen_->columns());
    size.ws_row = static_cast<unsigned short>(screen_->rows());
    int master = -1;
    std::fflush(nullptr); // nothing of ours buffered is left to the child's copy
#ifdef __EMSCRIPTEN__
    pid_t pid = page_spawn(program, args, environment, master);
    if (pid < 0) return -1;
#else
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) return -1;
    if (pid == 0) {
        ::execve(program.c_str(), argv.data(), envp.data());
        _exit(126);
    }
#endif
    master_ = master;
    child_ = pid;

    int status = 0;
    bool unread = false; // text shown since the child last waited for a key
    for (;;) {
        if (pump_output(true)) unread = true;
        if (int asked = screen_->take_key_requests(); asked > 0) {
            key_requests_ += asked;
            unread = false;
        }
        // Script keys wait for the child to ask; the window's keys go at once.
        bool script_typing = machine_.key_script_typing();
        std::vector<uint8_t> key;
        if ((key_requests_ > 0 || !script_typing) && keys_may_come() && machine_.take_key(key)) {
            std::string bytes = key[0] == 0 && key.size() > 1 ? terminal_key_bytes(key[1], true)
                                                              : terminal_key_bytes(key[0], false);
            [[maybe_unused]] ssize_t n = ::write(master_, bytes.data(), bytes.size());
            key_requests_ = std::max(0, key_requests_ - 1);
        } else if (key_requests_ > 0 && !keys_may_come()) {
            send_end_of_input();
            key_requests_ = 0;
        }
        if (child_ended(pid, status)) break;
        machine_.service();
        // A child waiting on a {wait} of the script: let program time run.
        bool hurry = key_requests_ > 0 && machine_.clock().speed() == Speed::instant;
        pollfd p{master_, POLLIN, 0};
        ::poll(&p, 1, hurry ? 0 : 10);
    }
    if (pump_output(true)) unread = true;
    ::close(master_);
    master_ = -1;
    child_ = -1;
    // A message the program ended on, with no key wait after it, would vanish
    // with the box at once; a person watching gets a moment to read it. Keys
    // typed meanwhile stay for the parent.
    Clock& clock = machine_.clock();
    if (unread && clock.speed() == Speed::real)
        machine_.wait_until_us(clock.now_us() + uint64_t{last_text_hold_ms} * 1000);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

void ConsoleBox::finish_child() {
    if (child_ < 0) return;
    int status = 0;
    for (int waited_ms = 0; waited_ms < finish_timeout_ms; waited_ms += 10) {
        pump_output(false);
        key_requests_ += screen_->take_key_requests();
        if (key_requests_ > 0) {
            send_end_of_input();
            key_requests_ = 0;
        }
        if (child_ended(child_, status)) {
            child_ = -1;
            return;
        }
        pollfd p{master_, POLLIN, 0};
        ::poll(&p, 1, 10);
    }
#ifdef __EMSCRIPTEN__
    page_child_stop(child_);
#else
    ::kill(child_, SIGTERM);
    ::waitpid(child_, &status, 0);
#endif
    child_ = -1;
}

} // namespace pc
