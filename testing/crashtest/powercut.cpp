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

// Names and contents as a replay has made them so far.
struct Disk {
    std::map<std::string, int> names;
    std::map<int, std::string> data;

    // `keep` bytes of a write, the whole of it when it is npos.
    void apply(const Change& c, size_t keep = std::string::npos) {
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
            size_t n = std::min(keep, c.bytes.size());
            auto at = static_cast<size_t>(c.offset);
            if (d.size() < at + n) d.resize(at + n, '\0');
            d.replace(at, n, c.bytes, 0, n);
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

// What becomes of one unsynced change in a state.
enum class Fate { lost, kept, torn };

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
        auto build = [&](const std::string& how, auto fate, auto torn_at) {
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
                else if (f == Fate::torn)
                    d.apply(changes[i], torn_at(changes[i]));
            }
            Files files = d.files();
            if (seen.insert(files).second) out.push_back({static_cast<int>(cut), how, std::move(files)});
        };
        auto whole = [](const Change&) { return std::string::npos; };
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
        std::mt19937 random(options.seed * 7919u + static_cast<unsigned>(cut));
        for (int s = 0; s < options.samples; ++s) {
            auto fate = [&](const Change& c) {
                auto roll = static_cast<unsigned>(random() % 3);
                if (c.kind == K::write && c.bytes.size() > 1 && roll == 2) return Fate::torn;
                return roll == 0 ? Fate::lost : Fate::kept;
            };
            auto torn_at = [&](const Change& c) { return 1 + random() % (c.bytes.size() - 1); };
            build("a random mixture (sample " + std::to_string(s + 1) + ")", fate, torn_at);
        }
    }
    return out;
}

} // namespace crashtest
