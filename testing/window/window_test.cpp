// The window programs on a real X server: Xvfb at 1366x768 with the openbox
// window manager, keys sent with xdotool, and the screen read back from the
// root window. The settings come from a settings file, as a user would keep
// them: full screen, sharp scaling, the screenshots' folder.
//
// Every wait here waits on a condition (a window mapped, a title, a file, a
// changed screen) with a generous time limit; none sleeps to let something
// happen. Without Xvfb the tests are skipped.
#include "clientes.h"
#include "pc/picture.h"
#include "testsupport.h"

// Google Test before Xlib, whose macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int screen_w = 1366, screen_h = 768;
constexpr auto patience = 30s; // for anything the server or a program must do

std::optional<std::string> on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t from = 0; from <= dirs.size();) {
        size_t colon = std::min(dirs.find(':', from), dirs.size());
        fs::path candidate = fs::path(dirs.substr(from, colon - from)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        from = colon + 1;
    }
    return std::nullopt;
}

// Polls `done` until it holds or the time is up.
bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit = patience) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// A program run in the background, stopped at the end of its scope.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env_changes,
          int keep_fd = -1) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            std::string name = entry.substr(0, entry.find('='));
            bool changed = std::any_of(env_changes.begin(), env_changes.end(), [&](const std::string& c) {
                return c.substr(0, c.find('=')) == name;
            });
            if (!changed) env.push_back(entry);
        }
        for (const auto& c : env_changes)
            if (c.find('=') != std::string::npos) env.push_back(c);
        std::vector<char*> args, envp;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        posix_spawn_file_actions_adddup2(&actions, null, 0);
        posix_spawn_file_actions_adddup2(&actions, null, 1);
        static const std::filesystem::path errors = testsupport::process_folder("window_test");
        err_path_ = (errors / ("err_" + std::to_string(counter_++))).string();
        posix_spawn_file_actions_addopen(&actions, 2, err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (keep_fd >= 0) posix_spawn_file_actions_adddup2(&actions, keep_fd, keep_fd);
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (null >= 0) ::close(null);
    }
    ~Child() {
        if (pid_ > 0 && !exited()) {
            ::kill(pid_, SIGTERM);
            if (!wait_for([this] { return exited(); }, 5s)) {
                ::kill(pid_, SIGKILL);
                wait_for([this] { return exited(); }, 5s);
            }
        }
        std::error_code ec;
        fs::remove(err_path_, ec);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    bool exited() {
        if (status_) return true;
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, WNOHANG) != pid_) return pid_ <= 0;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
    }
    std::optional<int> status() const { return status_; }
    std::string err() const { return testsupport::read_text(err_path_).value_or(""); }

private:
    static inline int counter_ = 0;
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string err_path_;
};

// A screen read back from the server, 8-bit RGB.
struct Screen {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * w + x) * 3]; }
    friend bool operator==(const Screen&, const Screen&) = default;
};

// The picture as sharp scaling shows it full screen: the largest 4:3 size,
// centred on black; the picture first enlarged by the smallest whole factors
// that reach that size (each pixel a crisp block), then brought down to it
// linearly, sampled at pixel centres as a graphics card's linear filter
// does. Every row of the picture then covers the same screen height.
Screen sharp_reference(const pc::Picture& picture, int out_w, int out_h) {
    Screen s{out_w, out_h, std::vector<uint8_t>(size_t(out_w) * out_h * 3, 0)};
    const int h = std::min(out_h, out_w * 3 / 4), w = h * 4 / 3;
    const int left = (out_w - w) / 2, top = (out_h - h) / 2;
    const int kx = (w + picture.width() - 1) / picture.width(),
              ky = (h + picture.height() - 1) / picture.height();
    const int big_w = picture.width() * kx, big_h = picture.height() * ky;
    auto texel = [&](int x, int y, int channel) {
        x = std::clamp(x, 0, big_w - 1);
        y = std::clamp(y, 0, big_h - 1);
        const pc::Rgb& c = picture.palette()[picture.at(x / kx, y / ky)];
        return double(channel == 0 ? c.r : channel == 1 ? c.g : c.b);
    };
    for (int y = 0; y < h; ++y) {
        double v = (y + 0.5) * big_h / h - 0.5;
        int y0 = int(std::floor(v));
        double fy = v - y0;
        for (int x = 0; x < w; ++x) {
            double u = (x + 0.5) * big_w / w - 0.5;
            int x0 = int(std::floor(u));
            double fx = u - x0;
            uint8_t* out = &s.rgb[(size_t(top + y) * out_w + left + x) * 3];
            for (int c = 0; c < 3; ++c) {
                double value = (texel(x0, y0, c) * (1 - fx) + texel(x0 + 1, y0, c) * fx) * (1 - fy) +
                               (texel(x0, y0 + 1, c) * (1 - fx) + texel(x0 + 1, y0 + 1, c) * fx) * fy;
                out[c] = uint8_t(std::lround(value));
            }
        }
    }
    return s;
}

// How far a screen is from the one expected: the share of pixels off by
// more than a rounding step in any channel, and the largest difference.
struct Difference {
    double share_off = 0;
    int largest = 0;
};
Difference difference(const Screen& got, const Screen& want) {
    Difference d;
    if (got.w != want.w || got.h != want.h) return {1.0, 255};
    size_t off = 0;
    for (size_t i = 0; i < got.rgb.size(); i += 3) {
        int worst = 0;
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(got.rgb[i + c]) - int(want.rgb[i + c])));
        d.largest = std::max(d.largest, worst);
        off += worst > 4;
    }
    d.share_off = double(off) * 3.0 / double(got.rgb.size()); // three bytes a pixel
    return d;
}

void write_ppm(const fs::path& path, const Screen& s) {
    std::string text = "P6 " + std::to_string(s.w) + " " + std::to_string(s.h) + " 255\n";
    text.append(s.rgb.begin(), s.rgb.end());
    testsupport::write_file(path, text);
}

// Xvfb with openbox, on a display number the server picks itself.
class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        auto xvfb = on_path("Xvfb");
        if (!xvfb) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it with the test packages)";
        auto openbox = on_path("openbox");
        xdotool_ = on_path("xdotool").value_or("");
        ASSERT_TRUE(openbox) << "openbox is missing: scripts/setup installs it beside Xvfb";
        ASSERT_FALSE(xdotool_.empty()) << "xdotool is missing: scripts/setup installs it beside Xvfb";

        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        server_.emplace(
            std::vector<std::string>{*xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                     std::to_string(screen_w) + "x" + std::to_string(screen_h) + "x24",
                                     "-nolisten", "tcp"},
            std::vector<std::string>{}, fds[1]);
        ::close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (::poll(&p, 1, int(std::chrono::milliseconds(patience).count())) > 0) {
            char c;
            if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        ::close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb gave no display number: " << server_->err();
        display_name_ = ":" + number;
        ASSERT_TRUE(wait_for([&] { return (x_ = XOpenDisplay(display_name_.c_str())) != nullptr; }))
            << "no connection to " << display_name_;
        root_ = DefaultRootWindow(x_);
        // Windows come and go while they are looked at: an error about one
        // that has just gone is no failure.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });

        // openbox with a configuration of its own (no menu, new windows take
        // the focus), and none of the user's. As every common desktop, it
        // keeps Print Screen for a screenshot tool of its own: here one that
        // leaves a file behind.
        write("openbox/menu.xml",
              "<?xml version=\"1.0\"?>\n<openbox_menu xmlns=\"http://openbox.org/3.4/menu\">"
              "<menu id=\"root-menu\" label=\"menu\"/></openbox_menu>\n");
        write("openbox/rc.xml",
              "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
              "<menu><file>" +
                  (scratch_ / "openbox/menu.xml").string() +
                  "</file></menu><focus><focusNew>yes</focusNew></focus>"
                  "<keyboard><keybind key=\"Print\"><action name=\"Execute\"><command>touch " +
                  desktop_shot_.string() + "</command></action></keybind></keyboard></openbox_config>\n");
        wm_.emplace(
            std::vector<std::string>{*openbox, "--config-file", (scratch_ / "openbox/rc.xml").string()},
            std::vector<std::string>{"DISPLAY=" + display_name_, "HOME=" + scratch_.path().string(),
                                     "XDG_CONFIG_HOME=" + (scratch_ / "wm").string()});
        ASSERT_TRUE(wait_for([&] { return window_property(root_, "_NET_SUPPORTING_WM_CHECK").has_value(); }))
            << "openbox did not start: " << wm_->err();

        fs::create_directories(scratch_ / "k/files");
        fs::create_directories(shots_);
        settings("VPC_FULLSCREEN=1\nVPC_SCALE=sharp\nVPC_SOUND=off\nVPC_SHOTS=" + shots_.string() + "\n");
    }

    void TearDown() override {
        programs_.clear();
        wm_.reset();
        if (x_) XCloseDisplay(x_);
        server_.reset();
    }

    void write(const std::string& name, const std::string& text) {
        testsupport::write_file(scratch_ / name, text);
    }
    void settings(const std::string& text) { write("config/dalvent/dalvent.conf", text); }

    // Starts a program of the suite on this desktop, with the settings file.
    Child& start(const std::string& program, const std::string& keys = "") {
        std::vector<std::string> env{"DISPLAY=" + display_name_,
                                     "VPC_DISPLAY",
                                     "VPC_SPEED",
                                     "VPC_SHOTS",
                                     "VPC_TRACE",
                                     "VPC_FULLSCREEN",
                                     "VPC_SCALE",
                                     "VPC_SOUND",
                                     "HOME=" + scratch_.path().string(),
                                     "XDG_CONFIG_HOME=" + (scratch_ / "config").string(),
                                     "VPC_DRIVE_K=" + (scratch_ / "k").string(),
                                     "SDL_AUDIODRIVER=dummy"};
        if (!keys.empty()) env.push_back("VPC_KEYS=" + keys);
        programs_.push_back(
            std::make_unique<Child>(std::vector<std::string>{SUITE_BIN_DIR "/" + program}, env));
        return *programs_.back();
    }

    // The program's window once it is mapped full screen and has the focus.
    Window full_screen_window(const std::string& program, Child& child) {
        Window found = 0;
        bool ok = wait_for([&] {
            if (child.exited()) return true;
            auto active = window_property(root_, "_NET_ACTIVE_WINDOW");
            if (!active || !*active) return false;
            Window w = Window(*active);
            XWindowAttributes a{};
            if (!title().starts_with(program) || !XGetWindowAttributes(x_, w, &a)) return false;
            if (a.map_state != IsViewable || a.width != screen_w || a.height != screen_h) return false;
            // Keys go where the server's input focus is.
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(x_, &focus, &revert);
            if (focus != w) return false;
            found = w;
            return true;
        });
        EXPECT_TRUE(ok && found) << program << " showed no full-screen window: " << child.err();
        EXPECT_FALSE(child.exited()) << program << " ended: " << child.err();
        if (found) {
            EXPECT_TRUE(taking_keys(program)) << program << " takes no keys";
        }
        return found;
    }

    // The title of the window that has the focus.
    std::string title() {
        auto active = window_property(root_, "_NET_ACTIVE_WINDOW");
        if (!active) return "";
        Window w = Window(*active);
        Atom utf8 = XInternAtom(x_, "UTF8_STRING", False), type = 0;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* data = nullptr;
        std::string name;
        if (XGetWindowProperty(x_, w, XInternAtom(x_, "_NET_WM_NAME", False), 0, 1024, False, utf8, &type,
                               &format, &items, &left, &data) == Success &&
            data) {
            name.assign(reinterpret_cast<char*>(data), items);
            XFree(data);
        }
        return name;
    }

    // A property of one 32-bit item.
    std::optional<unsigned long> window_property(Window w, const char* name) {
        auto values = window_longs(w, name, 1);
        if (values.size() != 1) return std::nullopt;
        return values[0];
    }

    // A property of 32-bit items (X hands them over as longs), up to `most` of them.
    std::vector<unsigned long> window_longs(Window w, const char* name, long most = 1 << 20) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> values;
        if (XGetWindowProperty(x_, w, XInternAtom(x_, name, False), 0, most, False, AnyPropertyType, &type,
                               &format, &items, &left, &data) == Success &&
            data && format == 32) {
            auto* longs = reinterpret_cast<unsigned long*>(data);
            values.assign(longs, longs + items);
        }
        if (data) XFree(data);
        return values;
    }

    Screen capture() {
        Screen s{screen_w, screen_h, std::vector<uint8_t>(size_t(screen_w) * screen_h * 3)};
        XImage* image = XGetImage(x_, root_, 0, 0, screen_w, screen_h, AllPlanes, ZPixmap);
        if (!image) return {};
        for (int y = 0; y < screen_h; ++y)
            for (int x = 0; x < screen_w; ++x) {
                unsigned long p = XGetPixel(image, x, y);
                uint8_t* out = &s.rgb[(size_t(y) * screen_w + x) * 3];
                out[0] = uint8_t(p >> 16), out[1] = uint8_t(p >> 8), out[2] = uint8_t(p);
            }
        XDestroyImage(image);
        return s;
    }

    // Keys by their X names, through the server's keyboard as a user types.
    void keys(std::initializer_list<std::string> names) {
        std::vector<std::string> args{"key", "--delay", "40"};
        args.insert(args.end(), names.begin(), names.end());
        auto r = testsupport::run({xdotool_, args, {"DISPLAY=" + display_name_}});
        ASSERT_EQ(r.status, 0) << r.err;
    }

    // The screenshots in the folder now.
    std::set<fs::path> shots() {
        std::set<fs::path> found;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(shots_, ec)) found.insert(e.path());
        return found;
    }
    // Presses Ctrl+F5 (the desktop keeps Print Screen) and answers the new
    // picture it wrote.
    std::optional<pc::Picture> print_screen(const std::string& program) {
        auto before = shots();
        keys({"ctrl+F5"});
        std::optional<pc::Picture> picture;
        wait_for([&] {
            for (const auto& p : shots())
                // Written whole once the title names it.
                if (!before.count(p) && p.filename().string().starts_with(program + "-") &&
                    p.extension() == ".png" && title().find(p.filename().string()) != std::string::npos)
                    if ((picture = pc::Picture::read_png(p.string()))) return true;
            return false;
        });
        EXPECT_TRUE(picture) << "Ctrl+F5 wrote no picture of " << program;
        return picture;
    }
    // Whether keys reach the program. A window that has just got the focus
    // may not take keys for a moment (the toolkit settles the focus first):
    // Ctrl+F5 is pressed until a screenshot comes, as it harms nothing.
    bool taking_keys(const std::string& program) {
        return wait_for([&] {
            auto before = shots();
            keys({"ctrl+F5"});
            return wait_for(
                [&] {
                    for (const auto& p : shots())
                        if (!before.count(p) && p.filename().string().starts_with(program + "-")) return true;
                    return false;
                },
                2s);
        });
    }
    std::optional<pc::Picture> shot(const std::string& name) {
        std::optional<pc::Picture> picture;
        wait_for([&] {
            return (picture = pc::Picture::read_png((shots_ / (name + ".png")).string())).has_value();
        });
        EXPECT_TRUE(picture) << "no {shot:" << name << "}";
        return picture;
    }

    // The screen shows the program's picture in sharp scaling, full screen.
    // Print Screen and the capture after it are taken again until they are
    // of one moment (a program may still be drawing its first screen).
    void expect_sharp_on_screen(const std::string& program) {
        Screen got, want;
        Difference d{1.0, 255};
        wait_for([&] {
            auto picture = print_screen(program);
            if (!picture) return false;
            want = sharp_reference(*picture, screen_w, screen_h);
            got = capture();
            d = difference(got, want);
            return d.share_off < 0.001 && d.largest < 64;
        });
        // Rounding of the linear filter differs between graphics drivers by a
        // step or two; anything more than one pixel in a thousand is not it.
        EXPECT_LT(d.share_off, 0.001) << program << ": the screen is not the picture in sharp scaling";
        EXPECT_LT(d.largest, 64) << program;
        if (d.share_off >= 0.001) {
            // Both screens beside the scratch folder's other files, to be looked at.
            write_ppm(scratch_ / (program + ".screen.ppm"), got);
            write_ppm(scratch_ / (program + ".expected.ppm"), want);
        }
        // The bars beside the picture are black.
        for (int y = 0; y < screen_h; y += 7)
            for (int x : {0, 170, 1195, screen_w - 1}) {
                const uint8_t* p = got.at(x, y);
                ASSERT_EQ(p[0] | p[1] | p[2], 0) << program << ": bar pixel " << x << "," << y;
            }
    }

    testsupport::Scratch scratch_{"window_test"};
    fs::path shots_ = scratch_ / "shots";
    fs::path desktop_shot_ = scratch_ / "desktop-took-print";
    std::string xdotool_;
    std::string display_name_;
    Display* x_ = nullptr;
    Window root_ = 0;
    std::optional<Child> server_, wm_;
    std::vector<std::unique_ptr<Child>> programs_;
};

bool same_picture(const pc::Picture& a, const pc::Picture& b) {
    return a.width() == b.width() && a.height() == b.height() && a.pixels() == b.pixels() &&
           a.palette() == b.palette();
}

// The picture without the box of the video club's clock, which shows the time
// of the run.
pc::Picture without_clock(pc::Picture p) {
    for (int y = 100; y <= 125; ++y)
        for (int x = 423; x <= 633; ++x) p.set(x, y, 0);
    return p;
}

// Client `codigo` of a list (1 to 9999), each field within its width.
clientes socio(int16_t codigo) {
    clientes c{};
    c.codigo = codigo;
    const std::string n = std::to_string(codigo);
    auto put = [](char* field, size_t width, const std::string& text) { text.copy(field, width - 1); };
    put(c.nombre, sizeof c.nombre, "Socio" + n);
    put(c.apellidos, sizeof c.apellidos, "Apellido" + n);
    put(c.direccion, sizeof c.direccion, "Calle " + n);
    put(c.telefono, sizeof c.telefono, "91000" + std::string(4 - std::min<size_t>(4, n.size()), '0') + n);
    return c;
}

TEST_F(Desktop, EveryWindowProgramFillsTheScreenHeightInSharpScaling) {
    write("k/files/lexaro.bsd", std::string("Fichero del diccionario\n\0", 25));
    write("k/files/lexaro.cfg", std::string("\0\0", 2));
    // kobran4 waits for a key at its intro, on the terminal; muestra too.
    const std::vector<std::pair<std::string, std::string>> programs = {
        {"veltris", ""}, {"lexaro", ""}, {"muestra", "x"}, {"pindor", ""}, {"kobran4", "x"}};
    for (const auto& [program, first_keys] : programs) {
        SCOPED_TRACE(program);
        Child& child = start(program, first_keys);
        Window w = full_screen_window(program, child);
        ASSERT_TRUE(w);
        if (program == "kobran4") {
            // The cube turns: the picture and the screenshot are one moment
            // only while paused.
            keys({"Pause"});
            ASSERT_TRUE(wait_for([&] { return title().find("pausa") != std::string::npos; })) << title();
        }
        expect_sharp_on_screen(program);
        programs_.clear();
    }
}

TEST_F(Desktop, AScreenshotWritesWhatAShotOfTheSameMomentWrites) {
    Child& child = start("veltris", "{shot:menu}");
    ASSERT_TRUE(full_screen_window("veltris", child));
    auto menu = shot("menu");
    auto printed = print_screen("veltris");
    ASSERT_TRUE(menu && printed);
    EXPECT_TRUE(same_picture(*printed, *menu));
}

TEST_F(Desktop, KeypadAndF11F12ReachVeltris) {
    std::vector<clientes> clients;
    for (int16_t code = 1; code <= 37; ++code) clients.push_back(socio(code));
    testsupport::write_file(scratch_ / "k/files/clientes.dat", codificar(clients));
    testsupport::write_file(scratch_ / "k/files/clientes.cdg", std::string("\x25\x00", 2));

    // The same keys as the key script gives them, headless: the pictures to
    // expect. F11 and F12 are extended keys, 0 then 133 or 134. The list of 37
    // clients waits for a key after each page of 12: F11's two codes turn two
    // pages (to the third); F12's turn to the fourth and end the list.
    const std::string script_keys = "{enter}{down}{down}{down}{down}{up}{enter}{shot:page1}"
                                    "{0x00}{0x85}{shot:page3}{0x00}{0x86}{shot:menu}";
    fs::create_directories(scratch_ / "reference");
    auto reference =
        testsupport::run({SUITE_BIN_DIR "/veltris",
                          {},
                          {"VPC_DISPLAY=headless", "VPC_SHOTS=" + (scratch_ / "reference").string(),
                           "VPC_DRIVE_K=" + (scratch_ / "k").string(), "VPC_KEYS=" + script_keys,
                           "XDG_CONFIG_HOME=" + (scratch_ / "no-settings").string()}});
    ASSERT_EQ(reference.status, 3) << reference.err;
    auto expected = [&](const std::string& name) {
        auto p = pc::Picture::read_png((scratch_ / "reference" / (name + ".png")).string());
        EXPECT_TRUE(p) << name;
        return p ? without_clock(*p) : pc::Picture();
    };

    Child& child = start("veltris");
    ASSERT_TRUE(full_screen_window("veltris", child));
    // The keypad with NumLock off is the cursor block; its Enter is Enter.
    keys({"KP_Enter", "KP_Down", "KP_Down", "KP_Down", "KP_Down", "KP_Up", "KP_Enter"});
    std::optional<pc::Picture> printed;
    auto shows = [&](const std::string& name) {
        const pc::Picture want = expected(name);
        return wait_for(
            [&] {
                printed = print_screen("veltris");
                return printed && same_picture(without_clock(*printed), want);
            },
            10s);
    };
    EXPECT_TRUE(shows("page1")) << "the keypad did not open the list";
    keys({"F11"});
    EXPECT_TRUE(shows("page3")) << "F11 did not come as its two codes";
    keys({"F12"});
    EXPECT_TRUE(shows("menu")) << "F12 did not come as its two codes";
}

TEST_F(Desktop, PauseStopsKobran4sFramesAndTheNextKeyResumesThem) {
    Child& child = start("kobran4", "x");
    Window w = full_screen_window("kobran4", child);
    ASSERT_TRUE(w);
    Screen before = capture();
    ASSERT_TRUE(wait_for([&] { return capture() != before; })) << "the cube does not turn";

    keys({"Pause"});
    ASSERT_TRUE(wait_for([&] { return title().find("pausa") != std::string::npos; })) << title();
    // Paused, the screen stays as it is: once the frame drawn when the key
    // came is up (a busy server may show it late), the same over a good
    // many frames of 70 Hz.
    Screen paused = capture();
    ASSERT_TRUE(wait_for([&] {
        std::this_thread::sleep_for(100ms);
        return std::exchange(paused, capture()) == paused;
    })) << "the frames go on while paused";
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(25ms);
        ASSERT_TRUE(capture() == paused) << "a frame came while paused";
    }

    keys({"space"});
    EXPECT_TRUE(wait_for([&] { return title().find("pausa") == std::string::npos; })) << title();
    EXPECT_TRUE(wait_for([&] { return capture() != paused; })) << "the frames did not come back";
    EXPECT_FALSE(child.exited()) << child.err();
}

TEST_F(Desktop, TheDesktopKeepsPrintWhileCtrlF5ShootsAndCtrlF8MutesWithoutEndingAPause) {
    Child& child = start("kobran4", "x");
    ASSERT_TRUE(full_screen_window("kobran4", child));
    const auto before = shots();
    keys({"Print"});
    ASSERT_TRUE(wait_for([&] { return fs::exists(desktop_shot_); })) << "the desktop did not take Print";

    keys({"Pause"});
    ASSERT_TRUE(wait_for([&] { return title().find("pausa") != std::string::npos; })) << title();
    // Two shots of the turning cube while paused are of one frame: neither
    // resumed the program. Print reached the desktop only: the first new
    // picture is Ctrl+F5's.
    auto first = print_screen("kobran4");
    auto second = print_screen("kobran4");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(same_picture(*first, *second)) << "a screenshot resumed the pause";
    std::set<fs::path> added;
    for (const auto& p : shots())
        if (!before.count(p)) added.insert(p);
    EXPECT_EQ(added.size(), 2u) << "Print reached the program as well as the desktop";

    keys({"ctrl+F8"});
    EXPECT_TRUE(wait_for([&] { return title().find("sin sonido") != std::string::npos; })) << title();
    EXPECT_NE(title().find("pausa"), std::string::npos) << "muting resumed the pause: " << title();
    keys({"ctrl+F8"});
    EXPECT_TRUE(wait_for([&] { return title().find("sin sonido") == std::string::npos; })) << title();
    EXPECT_NE(title().find("pausa"), std::string::npos) << title();
    EXPECT_FALSE(child.exited()) << child.err();
}

TEST_F(Desktop, AWindowTooTallForTheScreenStartsWhollyOnItWithItsIcon) {
    // Twice 640x480 does not fit 1366x768: the window is made smaller, title
    // bar and frame on the screen, still 4:3 and as large as there is room.
    settings("VPC_WINDOW_SCALE=2\nVPC_SOUND=off\nVPC_SHOTS=" + shots_.string() + "\n");
    Child& child = start("veltris");
    Window w = 0;
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<unsigned long> frame;
    const bool fits = wait_for([&] {
        auto active = window_property(root_, "_NET_ACTIVE_WINDOW");
        XWindowAttributes a{};
        if (!active || !*active || !title().starts_with("veltris")) return false;
        w = Window(*active);
        if (!XGetWindowAttributes(x_, w, &a) || a.map_state != IsViewable) return false;
        Window child_window = 0;
        XTranslateCoordinates(x_, w, root_, 0, 0, &x, &y, &child_window);
        width = a.width, height = a.height;
        frame = window_longs(w, "_NET_FRAME_EXTENTS"); // left, right, top, bottom
        if (frame.size() != 4) return false;
        const int left = int(frame[0]), right = int(frame[1]), top = int(frame[2]), bottom = int(frame[3]);
        return x - left >= 0 && y - top >= 0 && x + width + right <= screen_w &&
               y + height + bottom <= screen_h;
    });
    ASSERT_TRUE(fits) << "window " << width << "x" << height << " at " << x << "," << y << " frame "
                      << (frame.size() == 4 ? std::to_string(frame[2]) : "?") << ": " << child.err();
    EXPECT_EQ(width * 3, height * 4);
    EXPECT_GT(height, screen_h * 3 / 4) << "made smaller than the room for it";

#ifdef SUITE_ICONS
    // Its icon is the one the suite installs: 256 pixels square, ARGB.
    auto installed = pc::read_rgba_png(SUITE_BIN_DIR "/../share/icons/hicolor/256x256/apps/veltris.png");
    ASSERT_TRUE(installed) << "the build made no icon";
    const auto icon = window_longs(w, "_NET_WM_ICON");
    ASSERT_EQ(icon.size(), 2 + size_t(installed->width) * size_t(installed->height));
    EXPECT_EQ(icon[0], unsigned(installed->width));
    EXPECT_EQ(icon[1], unsigned(installed->height));
    size_t differing = 0;
    for (size_t i = 0; i + 2 < icon.size(); ++i) {
        const uint8_t* p = &installed->rgba[i * 4];
        const unsigned long argb =
            (unsigned long)p[3] << 24 | (unsigned long)p[0] << 16 | (unsigned long)p[1] << 8 | p[2];
        differing += (icon[i + 2] & 0xFFFFFFFFul) != argb;
    }
    EXPECT_EQ(differing, 0u) << "the window's icon is not the installed one";
#endif
}

// Started from a menu, a program has no terminal: a start-up error also
// comes up in a dialog titled with its name, and the program ends with the
// same status once the dialog is closed.
TEST_F(Desktop, AWrongLineOfTheSettingsFileComesUpInADialogAndOnStandardError) {
    settings("VPC_SCALE=sharp\nVPC_FULLSCREEN=yes\n");
    Child& child = start("veltris");
    ASSERT_TRUE(wait_for([&] { return title() == "veltris" || child.exited(); })) << title();
    ASSERT_FALSE(child.exited()) << "no dialog: " << child.err();
    const std::string file = (scratch_ / "config/dalvent/dalvent.conf").string();
    EXPECT_NE(child.err().find(file + ":2: VPC_FULLSCREEN debe ser 0 o 1"), std::string::npos) << child.err();
    keys({"Return"});
    ASSERT_TRUE(wait_for([&] { return child.exited(); })) << "the dialog did not close";
    EXPECT_EQ(child.status(), 2);
}

// A display at hand but no SDL2 to be loaded: every window program says
// which library its window needs and why the loader could not give it. No
// X server is needed: the programs never get as far as connecting.
TEST(NoSdl, EveryWindowProgramNamesTheLibraryAndTheLoadersError) {
    testsupport::Scratch scratch{"window_nosdl"};
    // A file of that name that is no library, found before the system's.
    testsupport::write_file(scratch / "libSDL2-2.0.so.0", "not a library");
    fs::create_directories(scratch / "k/files");
    testsupport::write_file(scratch / "k/files/lexaro.bsd", std::string("Fichero del diccionario\n\0", 25));
    testsupport::write_file(scratch / "k/files/lexaro.cfg", std::string("\0\0", 2));
    for (const char* program : {"veltris", "lexaro", "kobran4", "pindor", "muestra"}) {
        SCOPED_TRACE(program);
        auto r = testsupport::run(
            {SUITE_BIN_DIR "/" + std::string(program),
             {},
             {"VPC_DISPLAY=window", "DISPLAY=:999", "LD_LIBRARY_PATH=" + scratch.path().string(),
              "VPC_DRIVE_K=" + (scratch / "k").string(), "VPC_KEYS=x"}});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(std::string(program) + ": the window needs SDL2, which cannot be loaded: " +
                             (scratch / "libSDL2-2.0.so.0").string()),
                  std::string::npos)
            << r.err;
    }
}

} // namespace
