// What the programs expect of each file they keep on drive K, checked before
// a file from outside (a backup being restored, a file loaded into the page)
// takes its place. The same code runs natively in `dalvent restore` and in
// the web page's index, compiled to WebAssembly, so both refuse the same
// files for the same reasons.
//
// Names are relative to the drive, with '/' between folders
// ("files/clientes.dat"). The reasons are UTF-8, in Spanish and English
// ("... · ..."), as the page shows them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace unidad {

// The lock a file is shared under: that of the video club's files or that
// of the dictionary.
enum class Cerrojo { clientes, diccionario };

// Where a file goes on the drive: its place ("files/lexaro.bsd") from a name
// with or without its folder, in any case, as DOS names are; nullopt for a
// file that is none of the programs'.
std::optional<std::string> lugar_de(std::string_view nombre);

// The lock of a place lugar_de() gave.
Cerrojo cerrojo_de(std::string_view lugar);

// Whether the place is a lock file (it is checked, never written over: its
// lock is held on the file that is there).
bool es_cerrojo(std::string_view lugar);

// Why these bytes cannot be the file at this place (lugar_de()'s answer);
// nullopt when they can.
std::optional<std::string> motivo_rechazo(std::string_view lugar, std::span<const uint8_t> bytes);

// The places lugar_de() knows, for walking them all.
std::span<const std::string_view> lugares();

// Whether the bytes are a dictionary file: the header "Fichero del
// diccionario\n\0", then whole 120-byte records and at most one record cut
// short at the end (a save cut short by the disk; the loader drops it).
bool es_diccionario(std::span<const uint8_t> bytes);

} // namespace unidad
