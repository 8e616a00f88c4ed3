// The browser build's processes: see page_programs.h. The page glue
// (web/shell/dalvent.js, Module.dalvent.children) keeps the table of the
// programs that can run as children and the frames they run in.
#include "page_programs.h"

#include <emscripten.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

// clang-format off
EM_JS(int, web_child_known, (const char* name), {
    var d = Module.dalvent;
    return d && d.children && d.children.known(UTF8ToString(name)) ? 1 : 0;
});
// Starts the child; the path of its terminal device, written into `path`.
EM_JS(int, web_child_spawn, (const char* name, const char* args, const char* env, char* path, int size), {
    var d = Module.dalvent;
    if (!d || !d.children) return -1;
    var split = function(p) { var s = UTF8ToString(p); return s ? s.split('\n') : []; };
    var child = d.children.spawn(UTF8ToString(name), split(args), split(env));
    if (!child) return -1;
    stringToUTF8(child.path, path, size);
    return child.id;
});
// -1 while the child runs, else its exit status.
EM_JS(int, web_child_status, (int id), {
    return Module.dalvent.children.status(id);
});
EM_JS(void, web_child_stop, (int id), {
    Module.dalvent.children.stop(id);
});
// Drive K to IndexedDB (before a child starts) or back from it (after).
EM_ASYNC_JS(int, web_drive_sync, (int populate), {
    return await new Promise(function(resolve) {
        FS.syncfs(!!populate, function(err) { resolve(err ? 0 : 1); });
    });
});
// clang-format on

namespace pc {
namespace {

std::string lines(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& s : items) {
        if (!out.empty()) out += '\n';
        out += s;
    }
    return out;
}

} // namespace

std::string page_program(const std::string& name) { return web_child_known(name.c_str()) ? name : ""; }

pid_t page_spawn(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& environment, int& master) {
    if (!web_drive_sync(0)) return -1;
    char path[64] = {};
    int id =
        web_child_spawn(program.c_str(), lines(args).c_str(), lines(environment).c_str(), path, sizeof path);
    if (id < 0) return -1;
    master = ::open(path, O_RDWR);
    if (master < 0) {
        web_child_stop(id);
        return -1;
    }
    return id;
}

bool page_child_ended(pid_t child, int& status) {
    int code = web_child_status(child);
    if (code < 0) return false;
    web_drive_sync(1); // the child's changes to drive K, now ours too
    status = (code & 0xFF) << 8;
    return true;
}

void page_child_stop(pid_t child) {
    web_child_stop(child);
    web_drive_sync(1);
}

} // namespace pc
