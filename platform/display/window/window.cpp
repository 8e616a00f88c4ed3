// The window backend: an SDL2 window showing the picture at 4:3 in the
// chosen scaling, the host keyboard and pointer as input, and the speaker
// on the host's audio device.
//
// Start at show() for the picture, handle() for the input.
#include "host_keys.h"
#include "pc/cp437.h"
#include "pc/display.h"
#include "pc/sdl_library.h"
#include "pc/speaker.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace pc {
namespace {

constexpr int video_attempts = 4, video_retry_ms = 150;

// The icon the suite installs for a program, beside its programs' folder
// (bin/../share/icons), as in an installed tree and in the build's.
std::string icon_path(const std::string& program) {
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return {};
    std::filesystem::path bin = std::filesystem::path(std::string(exe, static_cast<size_t>(n))).parent_path();
    return (bin.parent_path() / "share/icons/hicolor/256x256/apps" / (program + ".png")).string();
}

// The libraries under SDL report what they find missing (no audio card, no
// Wayland runtime folder) on standard error, line after line; the program
// says what matters itself.
class QuietStderr {
public:
    QuietStderr() : saved_(dup(2)) {
        int null = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, 2);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        dup2(saved_, 2);
        ::close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
};

class Window final : public Backend {
public:
    explicit Window(const OutputOptions& options) : options_(options) {}

    ~Window() override {
        close();
        if (audio_) {
            SDL_CloseAudioDevice(audio_);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

    bool open(const std::string& title, int width, int height) override {
        if (!window_ && !open_window(title)) return false;
        if (width != tex_w_ || height != tex_h_) {
            if (texture_) SDL_DestroyTexture(texture_);
            drop_enlarged();
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         width, height);
            tex_w_ = width;
            tex_h_ = height;
            argb_.assign(static_cast<size_t>(width) * height, 0);
        }
        return texture_ != nullptr;
    }

    void close() override {
        drop_enlarged();
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) {
            SDL_DestroyWindow(window_);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        tex_w_ = tex_h_ = 0;
    }

    void show(const Picture& picture) override {
        if (!texture_ || picture.width() != tex_w_ || picture.height() != tex_h_) return;
        uint32_t lut[256] = {};
        const auto& pal = picture.palette();
        for (size_t i = 0; i < pal.size() && i < 256; ++i)
            lut[i] = 0xFF000000u | (uint32_t(pal[i].r) << 16) | (uint32_t(pal[i].g) << 8) | pal[i].b;
        // Only the rows that changed go to the graphics card, and on to the
        // enlarged picture: a blinking cursor costs a row of cells, not the
        // whole screen.
        int top = tex_h_, bottom = 0;
        for (int y = 0; y < tex_h_; ++y) {
            const uint8_t* in = picture.row(y);
            uint32_t* out = argb_.data() + static_cast<size_t>(y) * tex_w_;
            bool changed = false;
            for (int x = 0; x < tex_w_; ++x) {
                changed |= out[x] != lut[in[x]];
                out[x] = lut[in[x]];
            }
            if (changed) top = std::min(top, y), bottom = y + 1;
        }
        if (top < bottom) {
            SDL_Rect rows{0, top, tex_w_, bottom - top};
            SDL_UpdateTexture(texture_, &rows, argb_.data() + static_cast<size_t>(top) * tex_w_, tex_w_ * 4);
            stale_top_ = stale_top_ < stale_bottom_ ? std::min(stale_top_, top) : top;
            stale_bottom_ = std::max(stale_bottom_, bottom);
        }
        present();
    }

    void pump(HostInput& input, int wait_ms) override {
        if (!window_) return;
        SDL_Event e;
        bool got = wait_ms > 0 ? SDL_WaitEventTimeout(&e, wait_ms) != 0 : SDL_PollEvent(&e) != 0;
        while (got) {
            handle(e, input);
            got = SDL_PollEvent(&e) != 0;
        }
        if (fit_pending_) fit_frame_in_usable_area();
        // The last picture again, once for all the exposures and resizes
        // that came together: nothing else presents while the picture stays.
        if (std::exchange(needs_present_, false) && texture_) present();
    }

    bool is_window() const override { return true; }

    void set_title(const std::string& title) override {
        if (window_) SDL_SetWindowTitle(window_, title.c_str());
    }

    void hide_pointer_over_picture(bool hide) override {
        hide_pointer_ = hide;
        if (!hide && window_) SDL_ShowCursor(SDL_ENABLE);
    }

    std::string no_output_reason() const override { return no_output_reason_; }

    void tone(unsigned hz) override {
        if (!options_.sound) return;
        if (hz != 0 && !audio_ && !audio_failed_) open_audio();
        if (wave_) wave_->tone(hz);
    }

private:
    bool open_window(const std::string& title) {
        if (!init_video()) return false;
        QuietStderr quiet;
        // The desktop's usable area (without its panels); the frame the
        // window manager adds is known once the window is up.
        SDL_Rect usable{0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, 0, 0};
        WindowSize size = starting_window_size(options_.window_scale, usable.w, usable.h);
        windowed_w_ = size.w;
        windowed_h_ = size.h;
        Uint32 flags = SDL_WINDOW_RESIZABLE | (options_.full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        // Made for OpenGL from the start where it can be: the renderer SDL
        // picks first needs it, and would otherwise replace the window with
        // a new one just after it is shown.
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowed_w_,
                                   windowed_h_, flags | SDL_WINDOW_OPENGL);
        if (!window_)
            window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       windowed_w_, windowed_h_, flags);
        if (!window_) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
        // No vsync: the display paces its own refreshes, and a present must
        // never stall the program's clock (a demo keeps its 70 Hz).
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) {
            close();
            return false;
        }
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer_, &info);
        can_enlarge_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
        max_texture_w_ = info.max_texture_width > 0 ? info.max_texture_width : 4096;
        max_texture_h_ = info.max_texture_height > 0 ? info.max_texture_height : 4096;
        SDL_SetWindowMinimumSize(window_, minimum_window_w, minimum_window_h);
        usable_ = usable;
        fit_pending_ = !options_.full_screen && usable.w > 0;
        set_icon(title);
        SDL_ShowCursor(SDL_ENABLE);
        SDL_StartTextInput();
        return true;
    }

    // Connects to the display. A busy X server now and then refuses a
    // connection; when a display is named, a few more tries are worth it.
    bool init_video() {
        QuietStderr quiet;
        const bool named = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
        for (int attempt = 0; attempt < (named ? video_attempts : 1); ++attempt) {
            if (attempt > 0) SDL_Delay(video_retry_ms);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) continue;
            // Without a display SDL may fall back to an off-screen driver:
            // that is no window for the user.
            const char* driver = SDL_GetCurrentVideoDriver();
            if (driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0)
                return true;
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        // A display that is there but cannot be reached for want of SDL2:
        // that is what the user must put right.
        if (named && !sdl_load_error().empty())
            no_output_reason_ = "the window needs SDL2, which cannot be loaded: " + sdl_load_error();
        return false;
    }

    // The frame the window manager puts around the window is known once it
    // has said so (an event after the window is mapped). The window is then
    // made smaller and placed again where it and its frame would not fit the
    // usable area, so that the title bar stays on the screen.
    void fit_frame_in_usable_area() {
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0 ||
            top + left + bottom + right == 0)
            return;
        fit_pending_ = false;
        const int room_w = usable_.w - left - right, room_h = usable_.h - top - bottom;
        WindowSize size = starting_window_size(options_.window_scale, room_w, room_h);
        if (size.w == windowed_w_ && size.h == windowed_h_) return;
        windowed_w_ = size.w;
        windowed_h_ = size.h;
        SDL_SetWindowSize(window_, size.w, size.h);
        SDL_SetWindowPosition(window_, usable_.x + left + std::max(0, (room_w - size.w) / 2),
                              usable_.y + top + std::max(0, (room_h - size.h) / 2));
    }

    // The program's own icon, where the suite installed it; none otherwise.
    void set_icon(const std::string& program) {
        auto icon = read_rgba_png(icon_path(program));
        if (!icon) return;
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            icon->rgba.data(), icon->width, icon->height, 32, icon->width * 4, SDL_PIXELFORMAT_RGBA32);
        if (!surface) return;
        SDL_SetWindowIcon(window_, surface);
        SDL_FreeSurface(surface);
    }

    void open_audio() {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            audio_failed_ = true; // no audio here: silent from now on
            return;
        }
        SDL_AudioSpec want{}, have{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        want.callback = &Window::fill_audio;
        want.userdata = this;
        // The wave is made for the rate the device really has, before the
        // device starts asking for samples.
        audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!audio_) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            audio_failed_ = true;
            return;
        }
        wave_ = std::make_unique<SquareWave>(have.freq, options_.volume_percent);
        SDL_PauseAudioDevice(audio_, 0);
    }

    static void fill_audio(void* self, Uint8* stream, int len) {
        auto* window = static_cast<Window*>(self);
        auto* out = reinterpret_cast<int16_t*>(stream);
        std::span<int16_t> samples(out, static_cast<size_t>(len) / sizeof(int16_t));
        if (window->wave_)
            window->wave_->fill(samples);
        else
            std::fill(samples.begin(), samples.end(), int16_t{0});
    }

    void drop_enlarged() {
        if (enlarged_) SDL_DestroyTexture(enlarged_);
        enlarged_ = nullptr;
        enlarged_w_ = enlarged_h_ = 0;
    }

    // The picture, enlarged by whole factors into a texture of its own (for
    // sharp scaling), or null when that cannot be had here.
    SDL_Texture* enlarged(int factor_x, int factor_y) {
        if (!can_enlarge_) return nullptr;
        while (factor_x > 1 && tex_w_ * factor_x > max_texture_w_) --factor_x;
        while (factor_y > 1 && tex_h_ * factor_y > max_texture_h_) --factor_y;
        int w = tex_w_ * factor_x, h = tex_h_ * factor_y;
        if (w != enlarged_w_ || h != enlarged_h_) {
            drop_enlarged();
            enlarged_ =
                SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
            if (!enlarged_) {
                can_enlarge_ = false;
                return nullptr;
            }
            SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
            enlarged_w_ = w;
            enlarged_h_ = h;
            stale_top_ = 0;
            stale_bottom_ = tex_h_;
        }
        // The rows the enlarged picture does not show yet, enlarged again.
        if (stale_top_ < stale_bottom_) {
            SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
            if (SDL_SetRenderTarget(renderer_, enlarged_) != 0) return nullptr;
            SDL_Rect from{0, stale_top_, tex_w_, stale_bottom_ - stale_top_};
            SDL_Rect to{0, stale_top_ * factor_y, w, (stale_bottom_ - stale_top_) * factor_y};
            SDL_RenderCopy(renderer_, texture_, &from, &to);
            SDL_SetRenderTarget(renderer_, nullptr);
            stale_top_ = stale_bottom_ = 0;
        }
        return enlarged_;
    }

    void present() {
        int ww = 0, wh = 0;
        SDL_GetRendererOutputSize(renderer_, &ww, &wh);
        Placement place = place_picture(options_.scaling, ww, wh, tex_w_, tex_h_);
        dest_ = SDL_Rect{place.x, place.y, place.w, place.h};
        SDL_Texture* source = nullptr;
        if (place.enlarge_x > 1 || place.enlarge_y > 1) source = enlarged(place.enlarge_x, place.enlarge_y);
        if (!source) {
            source = texture_;
            SDL_SetTextureScaleMode(texture_, place.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        }
        // Letterbox bars black.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, source, nullptr, &dest_);
        SDL_RenderPresent(renderer_);
    }

    void handle(const SDL_Event& e, HostInput& input) {
        switch (e.type) {
        case SDL_QUIT:
            input.host_close();
            break;
        case SDL_TEXTINPUT: {
            // Alt+letter went to the program as its scan code already.
            if (window_text_is_key(static_cast<uint16_t>(SDL_GetModState()))) break;
            std::string_view text(e.text.text);
            size_t i = 0;
            while (i < text.size()) {
                char32_t c = decode_utf8(text, i);
                if (auto code = typed_cp437(c); code && *code >= 32) input.host_char(*code);
            }
            break;
        }
        case SDL_KEYDOWN: {
            auto key = translate_window_key(e.key.keysym.sym, e.key.keysym.mod);
            if (!key) break;
            switch (key->kind) {
            case HostKey::Kind::pc:
                input.host_key(key->code, key->extended);
                break;
            case HostKey::Kind::pause:
                if (!e.key.repeat) input.host_pause();
                break;
            case HostKey::Kind::screenshot:
                if (!e.key.repeat) input.host_screenshot();
                break;
            case HostKey::Kind::full_screen:
                if (!e.key.repeat) toggle_full_screen();
                break;
            case HostKey::Kind::mute:
                if (!e.key.repeat) input.host_mute();
                break;
            }
            break;
        }
        case SDL_MOUSEMOTION: {
            if (dest_.w <= 0 || dest_.h <= 0) break;
            // Window points to renderer pixels (they differ on high-DPI screens).
            int ww = 0, wh = 0, rw = 0, rh = 0;
            SDL_GetWindowSize(window_, &ww, &wh);
            SDL_GetRendererOutputSize(renderer_, &rw, &rh);
            double sx = ww ? double(rw) / ww : 1, sy = wh ? double(rh) / wh : 1;
            double rx = e.motion.x * sx - dest_.x, ry = e.motion.y * sy - dest_.y;
            bool over = rx >= 0 && ry >= 0 && rx < dest_.w && ry < dest_.h;
            // The program draws its own pointer over the picture; the host's
            // stays on the bars and over programs without a mouse driver.
            SDL_ShowCursor(hide_pointer_ && over ? SDL_DISABLE : SDL_ENABLE);
            int x = std::clamp(static_cast<int>(rx * tex_w_ / dest_.w), 0, tex_w_ - 1);
            int y = std::clamp(static_cast<int>(ry * tex_h_ / dest_.h), 0, tex_h_ - 1);
            input.host_pointer(x, y);
            break;
        }
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // What the graphics card held is gone: all of it again.
            if (texture_) SDL_UpdateTexture(texture_, nullptr, argb_.data(), tex_w_ * 4);
            drop_enlarged();
            needs_present_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) input.host_close();
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                needs_present_ = true;
            break;
        default:
            break;
        }
    }

    void toggle_full_screen() {
        fit_pending_ = false; // the user chose a size
        bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (!full) {
            SDL_GetWindowSize(window_, &windowed_w_, &windowed_h_);
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
            return;
        }
        // Back to the window's own size: some window managers leave it at
        // the desktop's.
        SDL_SetWindowFullscreen(window_, 0);
        if (windowed_w_ > 0 && windowed_h_ > 0) SDL_SetWindowSize(window_, windowed_w_, windowed_h_);
    }

    OutputOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Texture* enlarged_ = nullptr;
    int tex_w_ = 0, tex_h_ = 0;
    int enlarged_w_ = 0, enlarged_h_ = 0;
    bool can_enlarge_ = false;
    int max_texture_w_ = 0, max_texture_h_ = 0;
    int windowed_w_ = 0, windowed_h_ = 0;
    SDL_Rect usable_{0, 0, 0, 0}; // the desktop's usable area when the window opened
    bool fit_pending_ = false;    // its frame is not known yet
    std::string no_output_reason_;
    std::vector<uint32_t> argb_; // the picture as the texture holds it
    // Rows [stale_top_, stale_bottom_) of the texture changed since the
    // enlarged picture was made from it.
    int stale_top_ = 0, stale_bottom_ = 0;
    SDL_Rect dest_{0, 0, 0, 0};
    bool hide_pointer_ = false;
    bool needs_present_ = false; // exposed or resized since the last present
    SDL_AudioDeviceID audio_ = 0;
    bool audio_failed_ = false;
    std::unique_ptr<SquareWave> wave_;
};

} // namespace

bool show_error_dialog(const std::string& title, const std::string& message) {
    QuietStderr quiet;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) == 0;
}

std::unique_ptr<Backend> make_window_backend(const OutputOptions& options) {
    return std::make_unique<Window>(options);
}

} // namespace pc
