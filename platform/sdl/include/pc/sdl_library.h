// Whether the system's SDL2, which the platform loads on the first window or
// tone, could be loaded.
#pragma once

#include <string>

namespace pc {

// The loader's reason SDL2 could not be loaded, naming the library
// ("libSDL2-2.0.so.0: cannot open shared object file: ..."); empty when it
// was loaded, or has not been asked for yet.
std::string sdl_load_error();

} // namespace pc
