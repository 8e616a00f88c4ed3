// The disk after a power cut: from the changes a run made, the states its
// files could be left in. A model of names and file contents is replayed up
// to the cut, each change applied only when it was synced or when the state
// being built lets it survive. Start reading at power_cuts().
#include "powercut.h"

#include <fstream>
#include <iterator>
#include <random>
#include <set>

namespace fs = std::filesystem;

namespace crashtest {

bool Change::names() const {
    return kind == Kind::create || kind == Kind::link || kind == Kind::rename || kind == Kind::unlink;
}

bool Change::data() const { return kind == Kind::write || kind == Kind::truncate; }

std::string describe(const Change& c) {
    using K = Change::Kind;
    std::string f = " #" + std::to_string(c.file);
    switch (c.kind) {
    case K::create:
        return "create " + c.name + f;
    case K::create_unnamed:
        return "create unnamed" + f;
    case K::write:
        return "write " + std::to_string(c.bytes.size()) + " bytes at " + std::to_string(c.offset) + " of" +
               f;
    case K::truncate:
        return "truncate" + f + " to " + std::to_string(c.offset);
    case K::sync_file:
        return "sync" + f;
    case K::sync_folder:
        return "sync folder " + (c.name.empty() ? std::string(".") : c.name);
    case K::sync_failed:
        return c.file ? "failed sync" + f
                      : "failed sync of folder " + (c.name.empty() ? std::string(".") : c.name);
    case K::sync_all:
        return "sync everything";
    case K::link:
        return "link" + f + " as " + c.name;
    case K::rename:
        return "rename " + c.name + " to " + c.to;
    case K::unlink:
        return "unlink " + c.name;
    }
    return "?";
}

Files snapshot(const fs::path& root) {
    Files out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::ifstream in(it->path(), std::ios::binary);
        out[it->path().lexically_relative(root).string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

void lay(const fs::path& root, const Files& files) {
    std::vector<fs::path> old;
    for (auto& entry : fs::recursive_directory_iterator(root))
        if (!entry.is_directory()) old.push_back(entry.path());
    for (auto& p : old) fs::remove(p);
    for (const auto& [name, bytes] : files) {
        fs::path p = root / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}

namespace {

using K = Change::Kind;

// The folder a name is entered in ("" for the root itself).
std::string folder_of(const std::string& name) { return fs::path(name).parent_path().string(); }

constexpr size_t sector_bytes = 512, page_bytes = 4096;

// What of a write reaches the disk: its bytes from `from` to `to` (offsets
// in the write), or with `zeros` only the length it gave the file, the new
// bytes reading as zeros.
struct Part {
    size_t from = 0, to = std::string::npos;
    bool zeros = false;
};

// Names and contents as a replay has made them so far.
struct Disk {
    std::map<std::string, int> names;
    std::map<int, std::string> data;

    void apply(const Change& c, Part part = {}) {
        switch (c.kind) {
        case K::create:
            names[c.name] = c.file;
            data[c.file].clear();
            break;
        case K::create_unnamed:
            data[c.file].clear();
            break;
        case K::write: {
            std::string& d = data[c.file];
            auto at = static_cast<size_t>(c.offset);
            if (part.zeros) {
                if (d.size() < at + c.bytes.size()) d.resize(at + c.bytes.size(), '\0');
                break;
            }
            size_t to = std::min(part.to, c.bytes.size()), from = std::min(part.from, to);
            if (from == to) break;
            if (d.size() < at + to) d.resize(at + to, '\0');
            d.replace(at + from, to - from, c.bytes, from, to - from);
            break;
        }
        case K::truncate:
            data[c.file].resize(static_cast<size_t>(c.offset), '\0');
            break;
        case K::link:
            if (!names.contains(c.name)) names[c.name] = c.file;
            break;
        case K::rename: {
            auto it = names.find(c.name);
            if (it == names.end()) break; // its source never reached the disk
            int f = it->second;
            names.erase(it);
            names[c.to] = f;
            break;
        }
        case K::unlink:
            names.erase(c.name);
            break;
        default:
            break;
        }
    }

    Files files() const {
        Files out;
        for (const auto& [name, f] : names) {
            auto it = data.find(f);
            out[name] = it == data.end() ? std::string() : it->second;
        }
        return out;
    }
};

Disk start(const Recording& r) {
    Disk d;
    d.names = r.names;
    for (const auto& [name, f] : r.names) d.data[f] = r.before.at(name);
    return d;
}

// Whether change `i` had certainly reached the disk before change `cut`:
// a later sync covers it.
bool synced(const std::vector<Change>& changes, size_t i, size_t cut) {
    const Change& c = changes[i];
    if (c.kind == K::create_unnamed) return true; // nothing shows of it but through a name
    bool need_from = false, need_to = false;      // the folders a name change needs synced
    if (c.names()) {
        need_from = true;
        need_to = c.kind == K::rename && folder_of(c.to) != folder_of(c.name);
    }
    for (size_t j = i + 1; j < cut; ++j) {
        const Change& s = changes[j];
        // After a failed sync the kernel may have dropped what it held of
        // the file (or the folder): no later sync vouches for it.
        if (s.kind == K::sync_failed &&
            ((c.data() && s.file == c.file) || (c.names() && s.file == 0 && s.name == folder_of(c.name))))
            return false;
        if (s.kind == K::sync_all) return true;
        if (c.data() && s.kind == K::sync_file && s.file == c.file) return true;
        if (c.names() && s.kind == K::sync_folder) {
            if (s.name == folder_of(c.name)) need_from = false;
            if (c.kind == K::rename && s.name == folder_of(c.to)) need_to = false;
            if (!need_from && !need_to) return true;
        }
    }
    return false;
}

// What becomes of one unsynced change in a state: lost, kept whole, or (a
// write) only a part of it.
enum class Fate { lost, kept, part };

// The offset in a write of the first byte past the sector or page of `unit`
// bytes that the write's first byte is in.
size_t past_first(const Change& c, size_t unit) { return unit - static_cast<size_t>(c.offset) % unit; }

} // namespace

bool replays_to(const Recording& r, const Files& after) {
    Disk d = start(r);
    for (const Change& c : r.changes) d.apply(c);
    return d.files() == after;
}

std::vector<PowerCut> power_cuts(const Recording& r, const CutOptions& options) {
    std::vector<PowerCut> out;
    const auto& changes = r.changes;
    for (size_t cut = 0; cut <= changes.size(); ++cut) {
        std::vector<size_t> open; // the changes before the cut not yet certain
        for (size_t i = 0; i < cut; ++i)
            if ((changes[i].names() || changes[i].data()) && !synced(changes, i, cut)) open.push_back(i);

        std::set<Files> seen;
        auto build = [&](const std::string& how, auto fate, auto part_of) {
            Disk d = start(r);
            size_t next = 0;
            for (size_t i = 0; i < cut; ++i) {
                bool uncertain = next < open.size() && open[next] == i;
                if (!uncertain) {
                    d.apply(changes[i]);
                    continue;
                }
                ++next;
                Fate f = fate(changes[i]);
                if (f == Fate::kept)
                    d.apply(changes[i]);
                else if (f == Fate::part)
                    d.apply(changes[i], part_of(changes[i]));
            }
            Files files = d.files();
            if (seen.insert(files).second) out.push_back({static_cast<int>(cut), how, std::move(files)});
        };
        auto whole = [](const Change&) { return Part{}; };
        build(
            "only what was synced", [](const Change&) { return Fate::lost; }, whole);
        if (open.empty()) continue;
        build(
            "unsynced names without unsynced data",
            [](const Change& c) { return c.names() ? Fate::kept : Fate::lost; }, whole);
        build(
            "unsynced data without unsynced names",
            [](const Change& c) { return c.data() ? Fate::kept : Fate::lost; }, whole);
        build(
            "every change", [](const Change&) { return Fate::kept; }, whole);
        // Names reach the disk in any order: each unsynced one lost alone,
        // with every later one kept, shows a step that relies on an earlier
        // name being there.
        for (size_t i : open)
            if (changes[i].names())
                build(
                    "every change but " + describe(changes[i]),
                    [&](const Change& c) { return &c == &changes[i] ? Fate::lost : Fate::kept; }, whole);
        // Writes in part, every unsynced name kept: a disk writes sectors
        // and pages in any order, and may note a file's new length before
        // its new bytes.
        auto names_and_parts = [](const Change& c) { return c.kind == K::write ? Fate::part : Fate::kept; };
        build("unsynced writes without their first 512-byte sector", names_and_parts,
              [](const Change& c) { return Part{past_first(c, sector_bytes)}; });
        std::map<int, size_t> first_page; // each file's first 4 KiB page an unsynced write touches
        for (size_t i : open)
            if (changes[i].kind == K::write) {
                size_t page = static_cast<size_t>(changes[i].offset) / page_bytes;
                auto [it, made] = first_page.emplace(changes[i].file, page);
                if (!made) it->second = std::min(it->second, page);
            }
        build("unsynced data past each file's first 4 KiB page without that page", names_and_parts,
              [&](const Change& c) {
                  const size_t past = (first_page.at(c.file) + 1) * page_bytes;
                  const auto at = static_cast<size_t>(c.offset);
                  return Part{past > at ? past - at : 0};
              });
        build("unsynced writes as zeros, the files grown", names_and_parts, [](const Change&) {
            return Part{0, std::string::npos, true};
        });
        std::mt19937 random(options.seed * 7919u + static_cast<unsigned>(cut));
        for (int s = 0; s < options.samples; ++s) {
            auto fate = [&](const Change& c) {
                auto roll = static_cast<unsigned>(random() % 3);
                if (c.kind == K::write && c.bytes.size() > 1 && roll == 2) return Fate::part;
                return roll == 0 ? Fate::lost : Fate::kept;
            };
            // A prefix, a piece from a sector boundary on, or zeros.
            auto part_of = [&](const Change& c) {
                const size_t n = c.bytes.size();
                switch (random() % 3) {
                case 0:
                    return Part{0, 1 + random() % (n - 1)};
                case 1: {
                    const size_t from = past_first(c, sector_bytes) + sector_bytes * (random() % 4);
                    return from < n ? Part{from} : Part{0, 1 + random() % (n - 1)};
                }
                default:
                    return Part{0, std::string::npos, true};
                }
            };
            build("a random mixture (sample " + std::to_string(s + 1) + ")", fate, part_of);
        }
    }
    return out;
}

} // namespace crashtest
