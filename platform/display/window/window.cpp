// The window backend: an SDL2 window showing the picture at 4:3, integer
// scaled when it fits, with the host keyboard and pointer as input.
#include "pc/cp437.h"
#include "pc/display.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace pc {
namespace {

// Scan codes of keys that type no character.
struct KeyCode {
    SDL_Keycode key;
    uint8_t code;
    bool extended;
};
constexpr KeyCode plain_keys[] = {
    {SDLK_RETURN, 13, false}, {SDLK_KP_ENTER, 13, false}, {SDLK_ESCAPE, 27, false},
    {SDLK_BACKSPACE, 8, false}, {SDLK_TAB, 9, false},      {SDLK_UP, 72, true},
    {SDLK_DOWN, 80, true},      {SDLK_LEFT, 75, true},     {SDLK_RIGHT, 77, true},
    {SDLK_HOME, 71, true},      {SDLK_END, 79, true},      {SDLK_PAGEUP, 73, true},
    {SDLK_PAGEDOWN, 81, true},  {SDLK_INSERT, 82, true},   {SDLK_DELETE, 83, true},
};

class Window final : public Backend {
public:
    ~Window() override { close(); }

    bool open(const std::string& title, int width, int height) override {
        if (!window_) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
            // Without a display SDL may fall back to an off-screen driver:
            // that is no window for the user.
            const char* driver = SDL_GetCurrentVideoDriver();
            if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
                SDL_QuitSubSystem(SDL_INIT_VIDEO);
                return false;
            }
            int scale = 2;
            SDL_DisplayMode dm;
            if (SDL_GetDesktopDisplayMode(0, &dm) == 0 && (dm.h < 1000 || dm.w < 1300)) scale = 1;
            int w = 640 * scale, h = 480 * scale;
            window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                       SDL_WINDOW_RESIZABLE);
            if (!window_) {
                SDL_QuitSubSystem(SDL_INIT_VIDEO);
                return false;
            }
            // No vsync: the display paces its own refreshes, and a present
            // must never stall the program's clock (a demo keeps its 70 Hz).
            renderer_ = SDL_CreateRenderer(window_, -1, 0);
            if (!renderer_) {
                close();
                return false;
            }
            SDL_SetWindowMinimumSize(window_, 320, 240);
            SDL_ShowCursor(SDL_DISABLE);
            SDL_StartTextInput();
        }
        if (width != tex_w_ || height != tex_h_) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         width, height);
            tex_w_ = width;
            tex_h_ = height;
            argb_.assign(static_cast<size_t>(width) * height, 0);
        }
        return texture_ != nullptr;
    }

    void close() override {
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
        const auto& px = picture.pixels();
        for (size_t i = 0; i < px.size(); ++i) argb_[i] = lut[px[i]];
        SDL_UpdateTexture(texture_, nullptr, argb_.data(), tex_w_ * 4);
        place();
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, &dest_);
        SDL_RenderPresent(renderer_);
    }

    void pump(HostInput& input, int wait_ms) override {
        if (!window_) return;
        SDL_Event e;
        bool got = wait_ms > 0 ? SDL_WaitEventTimeout(&e, wait_ms) != 0 : SDL_PollEvent(&e) != 0;
        while (got) {
            handle(e, input);
            got = SDL_PollEvent(&e) != 0;
        }
    }

    bool is_window() const override { return true; }

private:
    // The picture's place in the window: 4:3, integer-scaled when it fits.
    void place() {
        int ww = 0, wh = 0;
        SDL_GetRendererOutputSize(renderer_, &ww, &wh);
        const int base_w = 640, base_h = 480;
        int k = std::min(ww / base_w, wh / base_h);
        int w, h;
        if (k >= 1) {
            w = base_w * k;
            h = base_h * k;
        } else {
            h = std::min(wh, ww * 3 / 4);
            w = h * 4 / 3;
        }
        dest_ = SDL_Rect{(ww - w) / 2, (wh - h) / 2, w, h};
    }

    void handle(const SDL_Event& e, HostInput& input) {
        switch (e.type) {
        case SDL_QUIT:
            input.host_close();
            break;
        case SDL_TEXTINPUT: {
            std::string_view text(e.text.text);
            size_t i = 0;
            while (i < text.size()) {
                char32_t c = decode_utf8(text, i);
                if (auto code = typed_cp437(c); code && *code >= 32) input.host_char(*code);
            }
            break;
        }
        case SDL_KEYDOWN: {
            SDL_Keycode k = e.key.keysym.sym;
            Uint16 mod = e.key.keysym.mod;
            if ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (mod & KMOD_ALT)) {
                toggle_full_screen();
                break;
            }
            if (k >= SDLK_F1 && k <= SDLK_F10) {
                int n = static_cast<int>(k - SDLK_F1);
                input.host_key(static_cast<uint8_t>((mod & KMOD_ALT ? 104 : 59) + n), true);
                break;
            }
            for (const auto& pk : plain_keys)
                if (pk.key == k) input.host_key(pk.code, pk.extended);
            break;
        }
        case SDL_MOUSEMOTION: {
            if (dest_.w <= 0 || dest_.h <= 0) break;
            // Window points to renderer pixels (they differ on high-DPI screens).
            int ww = 0, wh = 0, rw = 0, rh = 0;
            SDL_GetWindowSize(window_, &ww, &wh);
            SDL_GetRendererOutputSize(renderer_, &rw, &rh);
            double sx = ww ? double(rw) / ww : 1, sy = wh ? double(rh) / wh : 1;
            double px = (e.motion.x * sx - dest_.x) * tex_w_ / dest_.w;
            double py = (e.motion.y * sy - dest_.y) * tex_h_ / dest_.h;
            int x = std::clamp(static_cast<int>(px), 0, tex_w_ - 1);
            int y = std::clamp(static_cast<int>(py), 0, tex_h_ - 1);
            input.host_pointer(x, y);
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) input.host_close();
            break;
        default:
            break;
        }
    }

    void toggle_full_screen() {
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

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int tex_w_ = 0, tex_h_ = 0;
    int windowed_w_ = 0, windowed_h_ = 0;
    std::vector<uint32_t> argb_;
    SDL_Rect dest_{0, 0, 0, 0};
};

} // namespace

std::unique_ptr<Backend> make_window_backend() { return std::make_unique<Window>(); }

} // namespace pc
