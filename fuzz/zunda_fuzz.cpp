// Fuzzes zunda, run as its own process, on any state of its files:
// clientes.dat, clientes.tmp (an unfinished run), clientes.mov and
// clientes.log, each present or not. Checked after the run:
// - no movements: nothing merged, an unfinished run's master put back;
// - a damaged file (not whole records) or unsorted movements: refused with
//   status 1 and every file as it was;
// - otherwise the new master is the merge of the old one (clientes.tmp when
//   there is one) with the movements, the log gained exactly the deleted
//   clients, clientes.tmp and clientes.mov are gone, no old client is lost
//   unless a deletion named it, and a second run finds nothing to do.
//
// Input: a flags byte (bits 0-3: clientes.dat, .tmp, .mov, .log present;
// bit 4: movements sorted first, as ordena leaves them; bit 5: old master
// sorted; bit 6: a byte of extra length per file; bit 7: codes folded to 0-7
// so that they meet), then per present file a record count (and the extra
// length), and the bytes of the files, zero-padded when the input runs out.
#include "check.h"
#include "forked.h"

#include "pc/machine.h"

#include <algorithm>
#include <map>
#include <optional>

int zunda_main(int argc, char** argv);

namespace {

// The program as veltris starts it: its name and no arguments.
int zunda_started() {
    char name[] = "zunda";
    char* argv[] = {name, nullptr};
    return zunda_main(1, argv);
}

namespace fs = std::filesystem;
using Records = std::vector<std::string>;

constexpr size_t CLIENT = 66, MOVE = 63;

int16_t code_at(const std::string& r, size_t at) {
    return static_cast<int16_t>(static_cast<uint8_t>(r[at]) | static_cast<uint8_t>(r[at + 1]) << 8);
}
int16_t client_code(const std::string& r) { return code_at(r, 0); }
int16_t move_code(const std::string& r) { return code_at(r, 1); }

Records cut(const std::string& bytes, size_t size) {
    Records out;
    for (size_t at = 0; at + size <= bytes.size(); at += size) out.push_back(bytes.substr(at, size));
    return out;
}

std::string join(const Records& records) {
    std::string out;
    for (const auto& r : records) out += r;
    return out;
}

// The client a movement carries: each text up to its NUL, zero padded.
std::string client_of(const std::string& m) {
    std::string c(CLIENT, '\0');
    c[0] = m[1];
    c[1] = m[2];
    const size_t from[] = {3, 13, 33, 53}, width[] = {10, 20, 20, 10}, to[] = {2, 13, 34, 55};
    for (int f = 0; f < 4; ++f) {
        std::string text = m.substr(from[f], width[f]);
        text = text.substr(0, text.find('\0'));
        c.replace(to[f], text.size(), text);
    }
    return c;
}

struct Merge {
    Records master, logged;
};

// The sequential merge on the client code.
Merge merge(const std::optional<Records>& old, const Records& moves) {
    Merge out;
    if (!old) { // first run: the additions make the master
        for (const auto& m : moves)
            if (m[0] == 'A') out.master.push_back(client_of(m));
        return out;
    }
    size_t i = 0, j = 0;
    const Records& k = *old;
    while (i < moves.size() && j < k.size()) {
        int16_t mc = move_code(moves[i]), kc = client_code(k[j]);
        if (mc == kc) {
            if (moves[i][0] == 'A') out.master.push_back(k[j]);
            else if (moves[i][0] == 'B') out.logged.push_back(k[j]);
            else out.master.push_back(client_of(moves[i]));
            ++i, ++j;
        } else if (mc > kc) {
            out.master.push_back(k[j++]);
        } else {
            if (moves[i][0] == 'A') out.master.push_back(client_of(moves[i]));
            ++i;
        }
    }
    for (; j < k.size(); ++j) out.master.push_back(k[j]);
    for (; i < moves.size(); ++i)
        if (moves[i][0] == 'A') out.master.push_back(client_of(moves[i]));
    return out;
}

struct Reader {
    const uint8_t* data;
    size_t size, at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    std::string bytes(size_t n) {
        std::string out(n, '\0');
        for (size_t i = 0; i < n && at < size; ++i) out[i] = static_cast<char>(data[at++]);
        return out;
    }
};

void fold_codes(std::string& bytes, size_t size, size_t at) {
    for (size_t r = 0; r + size <= bytes.size(); r += size) {
        bytes[r + at] = static_cast<char>(static_cast<uint8_t>(bytes[r + at]) % 8);
        bytes[r + at + 1] = 0;
    }
}

template <class Code>
void sort_records(std::string& bytes, size_t size, Code code) {
    Records r = cut(bytes, size);
    std::stable_sort(r.begin(), r.end(), [&](const std::string& a, const std::string& b) { return code(a) < code(b); });
    bytes.replace(0, r.size() * size, join(r));
}

fuzz::Ended zunda_run(const fs::path& k) { return fuzz::run_forked(zunda_started, k.parent_path() / "output"); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path k = fuzz::scratch_drive("zunda-fuzz");
    // The machine is made once, before any fork: each run starts on a copy.
    static pc::Machine& machine = pc::Machine::current();
    (void)machine;
    const fs::path files = k / "files";
    fs::remove_all(files);
    fs::create_directories(files);

    Reader in{data, size};
    uint8_t flags = in.byte();
    const char* names[] = {"clientes.dat", "clientes.tmp", "clientes.mov", "clientes.log"};
    const size_t sizes[] = {CLIENT, CLIENT, MOVE, CLIENT};
    std::optional<std::string> file[4];
    size_t lengths[4] = {};
    for (int f = 0; f < 4; ++f) {
        if ((flags >> f & 1) == 0) continue;
        lengths[f] = in.byte() % 64 * sizes[f];
        if (flags & 0x40) lengths[f] += in.byte() % sizes[f];
    }
    for (int f = 0; f < 4; ++f) {
        if ((flags >> f & 1) == 0) continue;
        file[f] = in.bytes(lengths[f]);
        if (flags & 0x80) fold_codes(*file[f], sizes[f], f == 2 ? 1 : 0);
        if (f == 2 && flags & 0x10) sort_records(*file[f], MOVE, move_code);
        if (f < 2 && flags & 0x20) sort_records(*file[f], CLIENT, client_code);
        fuzz::write_file(files / names[f], *file[f]);
    }
    const auto& [dat, tmp, mov, log] = file;
    fuzz::Folder before = fuzz::folder(files);

    fuzz::Ended run = zunda_run(k);
    fuzz::Folder after = fuzz::folder(files);
    std::map<std::string, std::string> now(after.begin(), after.end());
    auto has = [&](const char* name) { return now.count(name) != 0; };

    // The old master: an unfinished run's, else clientes.dat; none at all, or
    // an empty stand-in of an unfinished first run, means a first run.
    const std::optional<std::string>& old_file = tmp ? tmp : dat;
    std::optional<Records> old;
    if (old_file && !(tmp && tmp->empty())) old = cut(*old_file, CLIENT);

    if (!mov) {
        fuzz::check(run.status == 0, "no movements is nothing to do", run.output);
        fuzz::check(!has("clientes.tmp"), "an unfinished run's master is put back");
        if (tmp) {
            fuzz::check(old ? now["clientes.dat"] == *tmp : !has("clientes.dat"),
                        "the master is the one of before the unfinished run");
        } else {
            fuzz::check(after == before, "the files stay as they were");
        }
        return 0;
    }

    Records moves = cut(*mov, MOVE);
    bool sorted = std::is_sorted(moves.begin(), moves.end(),
                                 [](const std::string& a, const std::string& b) { return move_code(a) < move_code(b); });
    bool damaged = mov->size() % MOVE != 0 || (old_file && old_file->size() % CLIENT != 0);
    if (damaged || !sorted) {
        fuzz::check(run.status == 1, "damaged files or unsorted movements are refused", run.output);
        fuzz::check(after == before, "a refused run leaves every file as it was");
        return 0;
    }

    fuzz::check(run.status == 0, "a merge ends well", run.output);
    fuzz::check(!has("clientes.tmp") && !has("clientes.mov"), "the old master and the movements are gone");
    Merge want = merge(old, moves);
    Records master = cut(now["clientes.dat"], CLIENT);
    fuzz::check(now["clientes.dat"].size() % CLIENT == 0, "the new master is whole records");
    fuzz::check(master == want.master, "the new master is the merge");
    fuzz::check(now["clientes.log"] == log.value_or("") + join(want.logged), "the log gains the deleted clients");

    // No client lost: each old one is in the new master, or logged, or
    // replaced by a change of its code.
    if (old) {
        Records left = master, gone = want.logged;
        for (const auto& r : *old) {
            auto kept = std::find(left.begin(), left.end(), r);
            auto logged = std::find(gone.begin(), gone.end(), r);
            if (kept != left.end()) left.erase(kept);
            else if (logged != gone.end()) gone.erase(logged);
            else
                fuzz::check(std::any_of(moves.begin(), moves.end(),
                                        [&](const std::string& m) { return m[0] != 'A' && m[0] != 'B' && move_code(m) == client_code(r); }),
                            "an old client is kept, logged or changed");
        }
    }

    fuzz::Ended again = zunda_run(k);
    fuzz::check(again.status == 0 && fuzz::folder(files) == after, "a second run finds nothing to do", again.output);
    return 0;
}
