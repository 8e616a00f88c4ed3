// Fuzzes the dictionary's loading and saving with any bytes as lexaro.bsd and
// lexaro.cfg. The store must hold every whole record of the file, as a
// multiset, each field cut at its terminator or at 19 and 99 characters, the
// words with a bucket in ascending order and equal words with the one read
// last in front (as inserting each record as it is read puts them); the
// save writes them all back in that layout (the header, zero-filled fields),
// words with a bucket in ascending order and then the others in the order
// they came, and a count file with their number. A torn last record is
// kept in lexaro.res. A file that is no dictionary (no header) loads nothing
// and is never written.
//
// Input: the first byte chooses the files (bits 0-2: no count file, or one of
// 0 to 6 bytes taken next; bit 3: no dictionary file), the rest is
// lexaro.bsd.
#include "check.h"
#include "files.h"

#include "almacen.h"
#include "ficheros.h"

#include "pc/graphics.h"
#include "pc/keyscript.h"
#include "pc/machine.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using namespace diccionario;
using Entry = std::pair<std::string, std::string>;

const fs::path& files() {
    static const fs::path dir = [] {
        fs::path k = fuzz::scratch_drive("dictionary-fuzz");
        pc::installuserdriver("SVGA256", [] { return 2; });
        int driver = pc::DETECT, mode = 0;
        pc::initgraph(&driver, &mode, "c:\\tc\\bgi");
        fuzz::check(pc::graphresult() == pc::grOk, "graphics mode");
        return k / "files";
    }();
    return dir;
}

// A field as the store keeps it: up to its terminator, at most size - 1 bytes.
std::string field(const std::string& bytes, size_t at, size_t size) {
    std::string f = bytes.substr(at, size - 1);
    return f.substr(0, f.find('\0'));
}

// The entries of a dictionary file's whole records, in file order.
std::vector<Entry> records(const std::string& file) {
    std::vector<Entry> out;
    for (size_t at = 25; at + 120 <= file.size(); at += 120)
        out.emplace_back(field(file, at, 20), field(file, at + 20, 100));
    return out;
}

bool has_bucket(const std::string& word) {
    return word.size() >= 3 &&
           std::all_of(word.begin(), word.begin() + 3, [](char c) { return c >= 'a' && c <= 'z'; });
}

bool recorrer_vacio(letra1* dic) {
    bool empty = apartadas() == nullptr;
    recorrer(dic, [&](def*) { return empty = false; });
    return empty;
}

std::vector<Entry> sorted(std::vector<Entry> v) {
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& dir = files();
    fs::remove(dir / "lexaro.bsd");
    fs::remove(dir / "lexaro.cfg");
    fs::remove(dir / "lexaro.res");
    if (size == 0) return 0;
    uint8_t choice = data[0];
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((choice & 7) != 0) {
        size_t n = std::min<size_t>((choice & 7) - 1u, rest.size());
        fuzz::write_file(dir / "lexaro.cfg", rest.substr(0, n));
        rest.erase(0, n);
    }
    bool dictionary = (choice & 8) == 0;
    if (dictionary) fuzz::write_file(dir / "lexaro.bsd", rest);
    std::vector<Entry> want = dictionary ? records(rest) : std::vector<Entry>{};

    // The key of the warning about a torn end.
    std::string error;
    pc::Machine::current().set_key_script(*pc::parse_key_script("x", error));
    letra1* dic = inicializar();
    const bool loaded_file = cargar_lexaro(dic);
    const Diccionario kind = comprobar_diccionario(rest.substr(0, 25), static_cast<long long>(rest.size()));
    if (dictionary && kind == Diccionario::no_es) {
        fuzz::check(!loaded_file, "a file that is no dictionary is refused");
        fuzz::check(recorrer_vacio(dic), "and nothing of it is loaded");
        guardar_arbol(dic);
        liberar_almacen(dic);
        fuzz::check(fuzz::read_file(dir / "lexaro.bsd") == rest, "and it is never written");
        return 0;
    }
    fuzz::check(loaded_file, "a dictionary file is loaded");
    if (dictionary && kind == Diccionario::cortado)
        fuzz::check(fuzz::read_file(dir / "lexaro.res") ==
                        rest.substr(rest.size() - (rest.size() - 25) % 120),
                    "a torn last record is kept in lexaro.res");
    std::vector<Entry> loaded;
    recorrer(dic, [&](def* e) {
        loaded.emplace_back(e->palabra, e->definicion);
        return true;
    });
    size_t indexed = loaded.size();
    for (def* e = apartadas(); e; e = e->sig) loaded.emplace_back(e->palabra, e->definicion);
    fuzz::check(sorted(loaded) == sorted(want), "the store holds every whole record of the file");

    // The index order, worked out apart: a stable sort of the records read
    // backwards, by the bytes of the word.
    std::vector<Entry> order;
    for (auto it = want.rbegin(); it != want.rend(); ++it)
        if (has_bucket(it->first)) order.push_back(*it);
    std::stable_sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) {
        return std::strcmp(a.first.c_str(), b.first.c_str()) < 0;
    });
    fuzz::check(
        std::equal(order.begin(), order.end(), loaded.begin(), loaded.begin() + static_cast<long>(indexed)),
        "the buckets hold the words in order, equal ones with the last read first");

    guardar_arbol(dic);
    liberar_almacen(dic);

    std::string saved = fuzz::read_file(dir / "lexaro.bsd");
    fuzz::check(saved.size() == 25 + 120 * want.size(), "the saved file holds the header and every record");
    fuzz::check(saved.compare(0, 25, std::string("Fichero del diccionario\n\0", 25)) == 0, "the header");
    std::vector<Entry> back = records(saved);
    for (size_t i = 0; i < back.size(); ++i) {
        size_t at = 25 + 120 * i;
        std::string record = saved.substr(at, 120);
        std::string expected(120, '\0');
        expected.replace(0, back[i].first.size(), back[i].first);
        expected.replace(20, back[i].second.size(), back[i].second);
        fuzz::check(record == expected,
                    "a saved record is its two fields, each zero-terminated and zero-filled");
    }
    fuzz::check(sorted(back) == sorted(want), "the save writes back every record");

    std::vector<Entry> with_bucket, without;
    for (const auto& e : back) (has_bucket(e.first) ? with_bucket : without).push_back(e);
    fuzz::check(std::equal(with_bucket.begin(), with_bucket.end(), back.begin()),
                "words with a bucket come first");
    fuzz::check(std::is_sorted(with_bucket.begin(), with_bucket.end(),
                               [](const Entry& a, const Entry& b) {
                                   return std::strcmp(a.first.c_str(), b.first.c_str()) < 0;
                               }),
                "words with a bucket are in ascending order");
    std::vector<Entry> came;
    for (const auto& e : want)
        if (!has_bucket(e.first)) came.push_back(e);
    fuzz::check(without == came, "words without a bucket keep the order they came in");

    std::string count = fuzz::read_file(dir / "lexaro.cfg");
    size_t n = std::min<size_t>(want.size(), 32767);
    fuzz::check(count == std::string{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)},
                "the count file holds the number of records");
    return 0;
}
