// A program that makes, through the platform's own calls, the file changes
// its arguments name, in the folder given first: what the power-cut tests of
// those calls record.
//   truncate:F:N    pc::truncate(F, N)
//   replace:F:TEXT  pc::replace_file(F) with TEXT
//   remove:F        pc::remove(F), then pc::sync_folder(F)
// Ends with status 0 when every call said it succeeded.
#include "pc/dos.h"
#include "pc/files.h"

#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2 || ::chdir(argv[1]) != 0) return 2;
    bool ok = true;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        std::string op = arg.substr(0, arg.find(':'));
        std::string rest = arg.size() > op.size() ? arg.substr(op.size() + 1) : "";
        std::string file = rest.substr(0, rest.find(':'));
        std::string text = rest.size() > file.size() ? rest.substr(file.size() + 1) : "";
        if (op == "truncate")
            ok = pc::truncate(file.c_str(), std::stoll(text)) && ok;
        else if (op == "replace")
            ok = pc::replace_file(file.c_str(), text.data(), text.size()) && ok;
        else if (op == "remove")
            ok = pc::remove(file.c_str()) == 0 && pc::sync_folder(file.c_str()) && ok;
        else
            return 2;
    }
    return ok ? 0 : 1;
}
