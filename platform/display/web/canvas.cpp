// The browser backend: the picture goes to the page's canvas, and the page's
// keys, pointer and close requests come back as events. The page glue
// (web/shell/dalvent.js, Module.dalvent) owns the canvas and the event queue;
// this side only converts. In the browser build it stands where the SDL2
// window stands natively, so make_window_backend() answers with it.
#include "pc/cp437.h"
#include "pc/display.h"
#include "pc/output.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <vector>

// clang-format off
EM_JS(int, web_canvas_open, (const char* title, int width, int height), {
    var d = Module.dalvent;
    return d && d.open ? (d.open(UTF8ToString(title), width, height) ? 1 : 0) : 0;
});
EM_JS(void, web_canvas_close, (), {
    var d = Module.dalvent;
    if (d && d.close) d.close();
});
// The program's title with its note ("pausa"), for a page that shows it.
EM_JS(void, web_canvas_title, (const char* title), {
    var d = Module.dalvent;
    if (d && d.title) d.title(UTF8ToString(title));
});
// The speaker: a square-wave oscillator of the page's WebAudio context. The
// page resumes the audio context on the user's first key or click, as
// browsers require; until then tones are silent.
EM_JS(void, web_canvas_tone, (unsigned hz), {
    var d = Module.dalvent;
    if (d && d.tone) d.tone(hz);
});
// The output settings the page honours: the scaling (0 sharp, 1 integer,
// 2 fit) and the speaker's volume in percent.
EM_JS(void, web_canvas_options, (int scaling, int volume), {
    var d = Module.dalvent;
    if (d && d.options) d.options(scaling, volume);
});
EM_JS(void, web_canvas_show, (const uint8_t* rgba, int width, int height), {
    var d = Module.dalvent;
    if (d && d.show) d.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
// Waits up to `ms` for the page's next event: the page calls
// Module.dalvent.waiting when one comes.
EM_ASYNC_JS(void, web_canvas_wait, (int ms), {
    await new Promise(function(resolve) {
        var d = Module.dalvent;
        var timer = setTimeout(done, ms);
        function done() {
            clearTimeout(timer);
            if (d && d.waiting === done) d.waiting = null;
            resolve();
        }
        if (d) d.waiting = done;
    });
});
// The next event of the page: its kind (0 when none) and two numbers.
EM_JS(int, web_canvas_event, (int* a, int* b), {
    var d = Module.dalvent;
    var e = d && d.events ? d.events.shift() : undefined;
    if (!e) return 0;
    HEAP32[a >> 2] = e[1] | 0;
    HEAP32[b >> 2] = e[2] | 0;
    return e[0];
});
// clang-format on

namespace pc {
namespace {

// The program's side of the page's events, while a picture is shown: what
// the page's own "keep your work" reaches (web_page_save).
HostInput* page_host = nullptr;

// Whether two pictures' pixels are the same, eight bytes at a time: it runs
// at every refresh, and a byte loop over a whole picture would cost a
// waiting program more than anything else it does.
bool same_bytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return false;
    size_t n = a.size(), i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x = 0, y = 0;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y) return false;
    }
    return std::equal(a.begin() + static_cast<std::ptrdiff_t>(i), a.end(),
                      b.begin() + static_cast<std::ptrdiff_t>(i));
}

// The kinds of event the page sends.
enum EventKind : int {
    no_event = 0,
    typed_event = 1,   // a: the Unicode character typed
    key_event = 2,     // a: PC scan code or control character, b: 1 when extended
    pointer_event = 3, // a, b: picture pixel under the pointer
    close_event = 4,   // the page is going away
};

class Canvas final : public Backend {
public:
    explicit Canvas(const OutputOptions& options) : sound_(options.sound) {
        int scaling = options.scaling == Scaling::integer ? 1 : options.scaling == Scaling::fit ? 2 : 0;
        web_canvas_options(scaling, options.volume_percent);
    }
    ~Canvas() override {
        tone(0);
        page_host = nullptr;
    }

    bool open(const std::string& title, int width, int height) override {
        if (!web_canvas_open(title.c_str(), width, height)) return false;
        width_ = width;
        height_ = height;
        shown_pixels_.clear();
        rgba_.assign(static_cast<size_t>(width) * height * 4, 0);
        return true;
    }

    void close() override {
        web_canvas_close();
        width_ = height_ = 0;
        shown_pixels_.clear();
        page_host = nullptr;
    }

    void show(const Picture& picture) override {
        if (picture.width() != width_ || picture.height() != height_) return;
        const auto& pal = picture.palette();
        const auto& px = picture.pixels();
        // An unchanged picture is not drawn again: a program that waits for
        // a key costs the page nothing.
        if (pal == shown_palette_ && same_bytes(px, shown_pixels_)) return;
        shown_pixels_ = px;
        shown_palette_ = pal;
        for (size_t i = 0; i < px.size(); ++i) {
            Rgb c = px[i] < pal.size() ? pal[px[i]] : Rgb{};
            uint8_t* out = &rgba_[i * 4];
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
            out[3] = 255;
        }
        web_canvas_show(rgba_.data(), width_, height_);
    }

    void pump(HostInput& input, int wait_ms) override {
        page_host = &input;
        // Waiting is sleeping: the page gets the time to deliver its events,
        // and the first of them ends the wait.
        if (!deliver(input) && wait_ms > 0) {
            web_canvas_wait(wait_ms);
            deliver(input);
        }
    }

    bool is_window() const override { return true; }

    void set_title(const std::string& title) override { web_canvas_title(title.c_str()); }

    // The page draws no pointer of its own over the canvas; a program with a
    // mouse driver draws its pointer into the picture.
    void hide_pointer_over_picture(bool) override {}

    void tone(unsigned hz) override {
        if (sound_ || hz == 0) web_canvas_tone(hz);
    }

private:
    bool deliver(HostInput& input) {
        bool any = false;
        int a = 0, b = 0;
        while (int kind = web_canvas_event(&a, &b)) {
            any = true;
            switch (kind) {
            case typed_event:
                if (auto code = typed_cp437(static_cast<char32_t>(a)); code && *code >= 32)
                    input.host_char(*code);
                break;
            case key_event:
                input.host_key(static_cast<uint8_t>(a), b != 0);
                break;
            case pointer_event:
                input.host_pointer(std::clamp(a, 0, std::max(0, width_ - 1)),
                                   std::clamp(b, 0, std::max(0, height_ - 1)));
                break;
            case close_event:
                input.host_close();
                break;
            default:
                break;
            }
        }
        return any;
    }

    bool sound_;
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> rgba_;
    std::vector<uint8_t> shown_pixels_;
    std::vector<Rgb> shown_palette_;
};

} // namespace

// The page asks the program to keep its work (it turns hidden or goes
// away). It runs while the program waits, and must not wait itself.
extern "C" EMSCRIPTEN_KEEPALIVE void web_page_save() {
    if (page_host) page_host->host_save();
}

std::unique_ptr<Backend> make_window_backend(const OutputOptions& options) {
    return std::make_unique<Canvas>(options);
}

} // namespace pc
