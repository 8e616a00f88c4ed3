// The SDL2 calls the platform makes, each forwarding to the system's SDL2,
// which is opened on the first call. Without the library every call fails
// as SDL's own calls fail (SDL_InitSubSystem answers -1, a create answers
// null), so the window and the speaker fall back as they do on a machine
// with no display or no sound card.
//
// A new SDL call in the platform needs one line below; the compiler checks
// each line against SDL's own declaration.
#include "pc/sdl_library.h"

#include <SDL.h>

#include <dlfcn.h>
#include <string>
#include <type_traits>

namespace {

// The run-time name of SDL2, as Debian's libsdl2-2.0-0 installs it.
constexpr const char* sdl_library = "libSDL2-2.0.so.0";

std::string& load_error() {
    static std::string error;
    return error;
}

void* library() {
    static void* handle = [] {
        void* opened = dlopen(sdl_library, RTLD_NOW | RTLD_LOCAL);
        if (!opened) {
            const char* why = dlerror();
            load_error() = why ? why : std::string(sdl_library) + ": cannot be loaded";
        }
        return opened;
    }();
    return handle;
}

template <class Function> Function resolve(const char* name) {
    void* handle = library();
    return handle ? reinterpret_cast<Function>(dlsym(handle, name)) : nullptr;
}

// What a call answers when SDL2 cannot be had: no error for the calls that
// answer nothing, zero or null for the rest.
template <class Result> Result unavailable() {
    if constexpr (!std::is_void_v<Result>) return Result{};
}

} // namespace

std::string pc::sdl_load_error() { return load_error(); }

// `params` and `args` are whole parenthesised lists, pasted as they are.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define FORWARD(result, name, params, args)                                                                  \
    extern "C" result name params {                                                                          \
        static const auto real = resolve<decltype(&name)>(#name);                                            \
        if (!real) return unavailable<result>();                                                             \
        return real args;                                                                                    \
    }
// NOLINTEND(bugprone-macro-parentheses)

extern "C" int SDL_InitSubSystem(Uint32 flags) {
    static const auto real = resolve<decltype(&SDL_InitSubSystem)>("SDL_InitSubSystem");
    return real ? real(flags) : -1;
}
FORWARD(void, SDL_QuitSubSystem, (Uint32 flags), (flags))
FORWARD(const char*, SDL_GetCurrentVideoDriver, (void), ())
FORWARD(int, SDL_GetDisplayUsableBounds, (int display, SDL_Rect* rect), (display, rect))

FORWARD(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
        (title, x, y, w, h, flags))
FORWARD(void, SDL_DestroyWindow, (SDL_Window * window), (window))
FORWARD(Uint32, SDL_GetWindowFlags, (SDL_Window * window), (window))
FORWARD(void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h))
FORWARD(void, SDL_SetWindowSize, (SDL_Window * window, int w, int h), (window, w, h))
FORWARD(void, SDL_SetWindowPosition, (SDL_Window * window, int x, int y), (window, x, y))
FORWARD(int, SDL_GetWindowBordersSize, (SDL_Window * window, int* top, int* left, int* bottom, int* right),
        (window, top, left, bottom, right))
FORWARD(void, SDL_SetWindowIcon, (SDL_Window * window, SDL_Surface* icon), (window, icon))
FORWARD(SDL_Surface*, SDL_CreateRGBSurfaceWithFormatFrom,
        (void* pixels, int width, int height, int depth, int pitch, Uint32 format),
        (pixels, width, height, depth, pitch, format))
FORWARD(void, SDL_FreeSurface, (SDL_Surface * surface), (surface))
FORWARD(void, SDL_SetWindowTitle, (SDL_Window * window, const char* title), (window, title))
FORWARD(void, SDL_SetWindowMinimumSize, (SDL_Window * window, int w, int h), (window, w, h))
FORWARD(int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags))
FORWARD(int, SDL_ShowCursor, (int toggle), (toggle))
FORWARD(void, SDL_StartTextInput, (void), ())

FORWARD(SDL_Renderer*, SDL_CreateRenderer, (SDL_Window * window, int index, Uint32 flags),
        (window, index, flags))
FORWARD(void, SDL_DestroyRenderer, (SDL_Renderer * renderer), (renderer))
FORWARD(int, SDL_GetRendererInfo, (SDL_Renderer * renderer, SDL_RendererInfo* info), (renderer, info))
FORWARD(int, SDL_SetRenderTarget, (SDL_Renderer * renderer, SDL_Texture* texture), (renderer, texture))
FORWARD(int, SDL_GetRendererOutputSize, (SDL_Renderer * renderer, int* w, int* h), (renderer, w, h))
FORWARD(int, SDL_SetRenderDrawColor, (SDL_Renderer * renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a),
        (renderer, r, g, b, a))
FORWARD(int, SDL_RenderClear, (SDL_Renderer * renderer), (renderer))
FORWARD(int, SDL_RenderCopy,
        (SDL_Renderer * renderer, SDL_Texture* texture, const SDL_Rect* source, const SDL_Rect* target),
        (renderer, texture, source, target))
FORWARD(void, SDL_RenderPresent, (SDL_Renderer * renderer), (renderer))
FORWARD(SDL_Texture*, SDL_CreateTexture, (SDL_Renderer * renderer, Uint32 format, int access, int w, int h),
        (renderer, format, access, w, h))
FORWARD(void, SDL_DestroyTexture, (SDL_Texture * texture), (texture))
FORWARD(int, SDL_SetTextureScaleMode, (SDL_Texture * texture, SDL_ScaleMode mode), (texture, mode))
FORWARD(int, SDL_UpdateTexture, (SDL_Texture * texture, const SDL_Rect* rect, const void* pixels, int pitch),
        (texture, rect, pixels, pitch))

FORWARD(int, SDL_ShowSimpleMessageBox,
        (Uint32 flags, const char* title, const char* message, SDL_Window* window),
        (flags, title, message, window))

FORWARD(int, SDL_PollEvent, (SDL_Event * event), (event))
FORWARD(SDL_Keymod, SDL_GetModState, (void), ())
FORWARD(void, SDL_Delay, (Uint32 ms), (ms))
FORWARD(int, SDL_WaitEventTimeout, (SDL_Event * event, int timeout_ms), (event, timeout_ms))

FORWARD(SDL_AudioDeviceID, SDL_OpenAudioDevice,
        (const char* device, int capture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained, int changes),
        (device, capture, desired, obtained, changes))
FORWARD(void, SDL_PauseAudioDevice, (SDL_AudioDeviceID device, int pause), (device, pause))
FORWARD(void, SDL_CloseAudioDevice, (SDL_AudioDeviceID device), (device))
