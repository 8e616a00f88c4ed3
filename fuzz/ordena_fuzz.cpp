// Fuzzes ordena, run as its own process, with any bytes as clientes.mov (or
// none). No file: nothing happens. Otherwise the file holds its whole
// 63-byte records (a torn last one, and records of type NUL at the end, are
// cut off) sorted by code (signed 16-bit), movements of one code in the
// order they were written, and nothing else is left in the folder but the
// files lock.
//
// Input: the first byte's bit 0 set means no movement file; the rest is the
// file.
#include "check.h"
#include "forked.h"

#include "ordena.h"

#include <algorithm>

namespace {

namespace fs = std::filesystem;

int16_t code(const std::string& record) {
    return static_cast<int16_t>(static_cast<uint8_t>(record[1]) | static_cast<uint8_t>(record[2]) << 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path k = fuzz::program_drive("ordena-fuzz");
    const fs::path files = k / "files";
    if (size == 0) return 0;
    bool present = (data[0] & 1) == 0;
    std::string mov(reinterpret_cast<const char*>(data + 1), size - 1);
    if (present) fuzz::write_file(files / "clientes.mov", mov);

    fuzz::Ended run = fuzz::run_forked(ordena_main, "ordena", k.parent_path() / "output");
    fuzz::Folder after = fuzz::folder(files);
    if (!present) {
        fuzz::check(run.status == 0, "no file is no error", run.output);
        fuzz::check(after == fuzz::Folder{{"clientes.lck", ""}}, "nothing is made but the lock");
        return 0;
    }
    fuzz::check(run.status == 0, "a movement file is sorted", run.output);
    std::vector<std::string> records;
    for (size_t at = 0; at + 63 <= mov.size(); at += 63) records.push_back(mov.substr(at, 63));
    // Records of type NUL at the end are what an unconfirmed append left.
    while (!records.empty() && records.back()[0] == '\0') records.pop_back();
    std::stable_sort(records.begin(), records.end(),
                     [](const std::string& a, const std::string& b) { return code(a) < code(b); });
    std::string sorted;
    for (const auto& r : records) sorted += r;
    fuzz::check(after == fuzz::Folder{{"clientes.lck", ""}, {"clientes.mov", sorted}},
                "the file holds its whole records in stable code order, and nothing else is left");
    return 0;
}
