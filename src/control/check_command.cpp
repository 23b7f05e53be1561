#include "control/check_command.hpp"

#include <ostream>
#include <string>

#include "control/output_text.hpp"
#include "savegame/save_check.hpp"
#include "session/shown_names.hpp"

namespace talviron {
namespace {

struct FileCheck {
    std::string format;
    SaveCheck check;
};

FileCheck CheckFile(const std::string& name, const FileOps& ops) {
    SaveFile file(name, ops, OpenMode::ReadOnly);
    if (auto reason = file.CheckOpenable()) {
        return {"", {.coverage = "", .problems = {{0, "unreadable", "cannot open: " + *reason}}}};
    }
    SaveFile::Command command(file, false);
    Savegame save{.file = file};
    DetectLayout(save);
    FileCheck result{save.layout->name, CheckSave(save)};
    if (auto failure = file.TakeFailure()) {
        result.check.problems.insert(result.check.problems.begin(), {0, "unreadable", *failure});
    }
    return result;
}

void PrintText(const std::string& name, const FileCheck& c, std::ostream& out) {
    if (c.check.problems.empty()) {
        out << EscapedName(name) << ": ok (" << c.format << ")\n";
        return;
    }
    for (const CheckProblem& p : c.check.problems) {
        out << EscapedName(name) << ':' << p.offset << ": " << EscapedName(p.message) << '\n';
    }
}

// One compact object a line.
void PrintJson(const std::string& name, const FileCheck& c, std::ostream& out) {
    out << "{\"file\":" << JsonFileName(name) << ",\"format\":" << JsonSavegameText(c.format)
        << ",\"checked\":" << JsonSavegameText(c.check.coverage)
        << ",\"ok\":" << (c.check.problems.empty() ? "true" : "false") << ",\"problems\":[";
    const char* separator = "";
    for (const CheckProblem& p : c.check.problems) {
        out << separator << "{\"offset\":" << p.offset << ",\"kind\":\"" << p.kind
            << "\",\"message\":" << JsonSavegameText(p.message) << '}';
        separator = ",";
    }
    out << "]}\n";
}

}  // namespace

int RunCheck(const Request& request, std::ostream& out, std::ostream&, const FileOps& fileOps) {
    bool sound = true;
    for (const std::string& name : request.fileNames) {
        if (!out) return 1;  // output that cannot be written: no more files read
        FileCheck c = CheckFile(name, fileOps);
        sound = sound && c.check.problems.empty();
        if (request.checkJson) {
            PrintJson(name, c, out);
        } else {
            PrintText(name, c, out);
        }
    }
    return sound ? 0 : 1;
}

}  // namespace talviron
