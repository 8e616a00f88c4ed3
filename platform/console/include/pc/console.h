// What the console offers the rest of the platform (the run-time library's
// side is pc/conio.h): where text goes now, and (pc/terminal_keys.h) the key
// sequences a terminal sends.
//
// The DOS command interpreter uses these to run a child program in a console
// box over the picture: it turns the keys it hands on into terminal
// sequences, and recognises the request a child of ours sends before it
// waits for a key.
#pragma once

#include "pc/terminal_keys.h"

#include <string_view>

namespace pc {

// Where console text goes now: the host's terminal (no screen), the picture
// of a graphics mode (drawn as a PC's BIOS would), or a registered text screen.
enum class ConsoleRoute { terminal, picture, text_screen };
ConsoleRoute console_route();

// A program of ours running in a console box (the environment variable below
// is "1" and its standard input is a terminal) sends this private sequence
// before each blocking key read, so that the box can hand it the next key of
// the parent's key script. When nobody can type any more, the box answers
// with the second sequence: the program's input has ended.
inline constexpr const char* console_box_env = "VPC_CONSOLE_BOX";
inline constexpr std::string_view console_box_key_request = "\x1b_vpc:key\x1b\\";
inline constexpr std::string_view console_box_end_of_input = "\x1b_vpc:eof\x1b\\";

} // namespace pc
