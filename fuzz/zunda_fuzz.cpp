// Fuzzes zunda, run as its own process, on any state of its files:
// clientes.dat, clientes.tmp (a run that stopped), clientes.mov and
// clientes.log, each present or not, torn or whole. A model written here
// says what the run must leave:
// - a run that stopped is undone (movements still there: clientes.tmp comes
//   back, a new master begun is dropped, or kept in clientes.res when it holds
//   clients neither the old master nor a movement makes, zero bytes aside)
//   or finished (no movements: clientes.tmp goes,
//   and takes the master's place only when there is none);
// - a torn end of the master is kept in clientes.res; a torn last movement
//   and movements of type NUL at the end (an unconfirmed append) are cut
//   off, and so is a torn end of the log when clients are logged;
// - unsorted or damaged movements (a NUL type before another movement, a
//   code outside 1 to 31999)
//   and a master out of code order or with a code twice are refused with
//   status 1, every file as the recovery left it;
// - otherwise the new master is the merge (the movements of one code applied
//   in turn to its client), the log gains exactly the deleted clients, as
//   they stood (a merge onto a master leaves a log, empty or not),
//   clientes.tmp and clientes.mov are gone, no old client is lost unless a
//   deletion named it, and a second run finds nothing to do.
//
// Input: a flags byte (bits 0-3: clientes.dat, .tmp, .mov, .log present;
// bit 4: movements sorted first, as ordena leaves them; bit 5: old master
// sorted; bit 6: a byte of extra length per file; bit 7: codes folded to 1-8
// so that they meet), then per present file a record count (and the extra
// length), and the bytes of the files, zero-padded when the input runs out.
#include "check.h"
#include "forked.h"

#include "zunda.h"

#include <algorithm>
#include <map>
#include <optional>

namespace {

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

// The sequential merge on the client code: old records below the next
// movement's code are copied; the movements of one code are applied in turn
// to its client (an addition of a code that has one is dropped, a deletion
// logs the client as it stands, a change takes the movement's texts).
Merge merge(const Records& old, const Records& moves) {
    Merge out;
    size_t i = 0, j = 0;
    while (i < moves.size()) {
        const int16_t c = move_code(moves[i]);
        if (j < old.size() && client_code(old[j]) < c) {
            out.master.push_back(old[j++]);
            continue;
        }
        bool exists = j < old.size() && client_code(old[j]) == c;
        std::string client = exists ? old[j++] : std::string();
        for (; i < moves.size() && move_code(moves[i]) == c; ++i) {
            const std::string& m = moves[i];
            if (m[0] == 'A') {
                if (!exists) client = client_of(m), exists = true;
            } else if (m[0] == 'B') {
                if (exists) out.logged.push_back(client), exists = false;
            } else if (exists) {
                client = client_of(m);
            }
        }
        if (exists) out.master.push_back(client);
    }
    for (; j < old.size(); ++j) out.master.push_back(old[j]);
    return out;
}

// Appends to the set-aside file what is not already at its end.
void set_aside(std::optional<std::string>& res, const std::string& bytes) {
    std::string now = res.value_or("");
    if (now.size() >= bytes.size() && now.compare(now.size() - bytes.size(), bytes.size(), bytes) == 0)
        return;
    res = now + bytes;
}

// Whether every whole record of a new master could come from the old one or
// a movement (a merge that stopped half way began it), a power cut having
// left any of its bytes zeros.
bool begun_by_a_merge(const std::string& dat, const std::string& tmp, const Records& moves) {
    Records known = cut(tmp, CLIENT);
    for (const auto& m : moves) known.push_back(client_of(m));
    auto from = [](const std::string& r, const std::string& k) {
        for (size_t i = 0; i < r.size(); ++i)
            if (r[i] != '\0' && r[i] != k[i]) return false;
        return true;
    };
    for (const auto& r : cut(dat, CLIENT)) {
        if (r.find_first_not_of('\0') == std::string::npos) continue;
        if (std::none_of(known.begin(), known.end(), [&](const std::string& k) { return from(r, k); }))
            return false;
    }
    return true;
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
        bytes[r + at] = static_cast<char>(static_cast<uint8_t>(bytes[r + at]) % 8 + 1);
        bytes[r + at + 1] = 0;
    }
}

template <class Code> void sort_records(std::string& bytes, size_t size, Code code) {
    Records r = cut(bytes, size);
    std::stable_sort(r.begin(), r.end(),
                     [&](const std::string& a, const std::string& b) { return code(a) < code(b); });
    bytes.replace(0, r.size() * size, join(r));
}

fuzz::Ended zunda_run(const fs::path& k) {
    return fuzz::run_forked(zunda_main, "zunda", k.parent_path() / "output");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path k = fuzz::program_drive("zunda-fuzz");
    const fs::path files = k / "files";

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

    fuzz::Ended run = zunda_run(k);
    fuzz::Folder after = fuzz::folder(files);

    // The model. First the states a stopped run leaves.
    std::optional<std::string> master = dat, res;
    Records all_moves = mov ? cut(*mov, MOVE) : Records{};
    // Movements of type NUL at the end are what an unconfirmed append left:
    // cut off as a torn last movement is.
    while (!all_moves.empty() && all_moves.back()[0] == '\0') all_moves.pop_back();
    if (mov && tmp) {
        if (tmp->empty()) {
            // The stand-in of a first run: a master it could have begun goes.
            if (master && begun_by_a_merge(*master, *tmp, all_moves)) master.reset();
        } else {
            if (master && !begun_by_a_merge(*master, *tmp, all_moves)) set_aside(res, *master);
            master = tmp;
        }
    } else if (tmp && !master && !tmp->empty()) {
        master = tmp;
    }
    std::map<std::string, std::string> want;
    auto recovered = [&] {
        want.clear();
        if (master) want["clientes.dat"] = *master;
        if (file[3]) want["clientes.log"] = *file[3]; // the log (a lambda cannot name a binding)
        if (res) want["clientes.res"] = *res;
        want["clientes.lck"] = "";
    };
    auto folder_of = [](const std::map<std::string, std::string>& m) {
        return fuzz::Folder(m.begin(), m.end());
    };
    // Once the run is sure to go on, a torn end of the master is set aside.
    auto set_aside_torn_master = [&] {
        if (master && master->size() % CLIENT != 0) {
            set_aside(res, master->substr(master->size() - master->size() % CLIENT));
            master->resize(master->size() - master->size() % CLIENT);
        }
        recovered();
    };

    if (!mov) {
        set_aside_torn_master();
        fuzz::check(run.status == 0, "no movements is nothing to do", run.output);
        fuzz::check(after == folder_of(want), "no movements: only a stopped run is finished");
        return 0;
    }
    const bool sorted =
        std::is_sorted(all_moves.begin(), all_moves.end(), [](const std::string& a, const std::string& b) {
            return move_code(a) < move_code(b);
        });
    const bool damaged = std::any_of(all_moves.begin(), all_moves.end(), [](const std::string& m) {
        return m[0] == '\0' || move_code(m) < 1 || move_code(m) > 31999;
    });
    const Records whole_master = master ? cut(*master, CLIENT) : Records{};
    const bool master_in_order = std::adjacent_find(whole_master.begin(), whole_master.end(),
                                                    [](const std::string& a, const std::string& b) {
                                                        return client_code(a) >= client_code(b);
                                                    }) == whole_master.end();
    if (!sorted || damaged || !master_in_order) {
        fuzz::check(run.status == 1, "unsorted or damaged input is refused", run.output);
        recovered();
        want["clientes.mov"] = *mov;
        fuzz::check(after == folder_of(want), "a refused run changes nothing");
        return 0;
    }
    const bool first_run = !master;
    set_aside_torn_master();

    fuzz::check(run.status == 0, "a merge ends well", run.output);
    const Records old = master ? cut(*master, CLIENT) : Records{};
    Merge result = merge(old, all_moves);
    want["clientes.dat"] = join(result.master);
    if (!first_run || log || !result.logged.empty()) {
        // Deletions follow whole records: a torn end of the log is set aside.
        std::string kept = log.value_or("");
        if (!result.logged.empty() && kept.size() % CLIENT != 0) {
            set_aside(res, kept.substr(kept.size() - kept.size() % CLIENT));
            kept.resize(kept.size() - kept.size() % CLIENT);
            want["clientes.res"] = *res;
        }
        want["clientes.log"] = kept + join(result.logged);
    }
    fuzz::check(after == folder_of(want),
                "the new master is the merge, the log gains the deleted clients, nothing of the run is left");

    // No client lost: each old one is in the new master, or logged, or
    // replaced by a change of its code.
    {
        Records left = result.master, gone = result.logged;
        for (const auto& r : old) {
            auto kept = std::find(left.begin(), left.end(), r);
            auto logged = std::find(gone.begin(), gone.end(), r);
            if (kept != left.end())
                left.erase(kept);
            else if (logged != gone.end())
                gone.erase(logged);
            else
                fuzz::check(std::any_of(all_moves.begin(), all_moves.end(),
                                        [&](const std::string& m) {
                                            return m[0] != 'A' && m[0] != 'B' &&
                                                   move_code(m) == client_code(r);
                                        }),
                            "an old client is kept, logged or changed");
        }
    }

    fuzz::Ended again = zunda_run(k);
    fuzz::check(again.status == 0 && fuzz::folder(files) == after, "a second run finds nothing to do",
                again.output);
    return 0;
}
