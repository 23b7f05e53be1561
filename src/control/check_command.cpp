/*
 * Checks the files of a request one after another and reports each as text lines or as one JSON
 * object. CheckFile gathers the findings into a FileCheck, which either printer then turns into
 * output. Sound gives both the printed verdict and the exit status, so the two agree under
 * --strict as well.
 */
#include "control/check_command.hpp"

#include <algorithm>
#include <ostream>
#include <string>

#include "control/output_text.hpp"
#include "savegame/save_check.hpp"
#include "session/shown_names.hpp"

namespace talviron {
namespace {

// format stays empty when the file could not be opened; PrintText then shows "not read".
struct FileCheck {
    std::string format;
    SaveCheck check;
};

FileCheck CheckFile(const std::string& name, const Request& request, const FileOps& ops) {
    SaveFile file(name, ops, OpenMode::ReadOnly);
    if (auto opened = file.CheckOpenable(); !opened) {
        FileCheck failed;
        // No severity is given here or for the read failure below, so CheckProblem's default
        // decides how these findings count in Sound.
        failed.check.problems.push_back({.offset = 0,
                                         .kind = FindingKind::Unreadable,
                                         .message = "cannot open: " + opened.Reason()});
        return failed;
    }
    // Lives until the return, so layout detection and the check run inside one command.
    SaveFile::Command command(file, false);
    Savegame save{.file = file};
    DetectLayout(save);
    FileCheck result{save.layout->name,
                     CheckSave(save, {.findWads = true, .fileName = name, .wads = request.wads})};
    // Asked only after the reads, since they are what can fail. The failure goes in front, ahead
    // of findings that may come from bytes not read.
    if (auto failure = file.TakeFailure()) {
        result.check.problems.insert(
            result.check.problems.begin(),
            {.offset = 0, .kind = FindingKind::Unreadable, .message = *failure});
    }
    return result;
}

int Count(const FileCheck& c, Severity severity) {
    return static_cast<int>(
        std::count_if(c.check.problems.begin(), c.check.problems.end(),
                      [severity](const CheckProblem& p) { return p.severity == severity; }));
}

// Sound: no error, and with --strict no warning either.
bool Sound(const FileCheck& c, bool strict) {
    // With no errors and 2 warnings this is true normally and false under strict.
    return Count(c, Severity::Error) == 0 && (!strict || Count(c, Severity::Warning) == 0);
}

std::string Plural(int n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

void PrintText(const std::string& name, const FileCheck& c, bool strict, std::ostream& out) {
    for (const CheckProblem& p : c.check.problems) {
        out << EscapedName(name) << ':';
        // Tests that an offset is present, not its value, so offset 0 is still printed.
        if (p.offset) out << *p.offset << ':';
        out << " " << SeverityName(p.severity) << ": " << EscapedName(p.message) << "\n";
    }
    out << EscapedName(name) << ": ";
    int errors = Count(c, Severity::Error), warnings = Count(c, Severity::Warning);
    // Without strict, a file with warnings alone ends in "ok" below its listed warnings.
    if (Sound(c, strict)) {
        out << "ok";
    } else {
        out << Plural(errors, "error") << ", " << Plural(warnings, "warning");
    }
    out << " (" << (c.format.empty() ? "not read" : AsGlyphs(c.format)) << ")\n";
}

// One compact object a line.
void PrintJson(const std::string& name, const FileCheck& c, bool strict, std::ostream& out) {
    out << "{\"file\":" << JsonFileName(name) << ",\"format\":" << JsonSavegameText(c.format)
        << ",\"checked\":" << JsonSavegameText(c.check.coverage)
        << ",\"map\":" << (c.check.map.empty() ? "null" : JsonSavegameText(c.check.map))
        << ",\"wads\":[";
    const char* separator = "";
    for (const std::string& wad : c.check.wads) {
        out << separator << JsonFileName(wad);
        separator = ",";
    }
    out << "],\"ok\":" << (Sound(c, strict) ? "true" : "false")
        << ",\"errors\":" << Count(c, Severity::Error)
        << ",\"warnings\":" << Count(c, Severity::Warning) << ",\"problems\":[";
    // Reset because the loop over the wads may have left a comma in it.
    separator = "";
    for (const CheckProblem& p : c.check.problems) {
        // Severity and kind names go between literal quotes unescaped, so they must hold no
        // character JSON would escape; the message gets its quotes from JsonFileName.
        out << separator << "{\"offset\":" << (p.offset ? std::to_string(*p.offset) : "null")
            << ",\"severity\":\"" << SeverityName(p.severity) << "\",\"kind\":\""
            << KindName(p.kind) << "\",\"message\":" << JsonFileName(p.message) << '}';
        separator = ",";
    }
    out << "]}\n";
}

}  // namespace

int RunCheck(const Request& request, std::ostream& out, std::ostream&, const FileOps& fileOps) {
    bool sound = true;
    for (const std::string& name : request.fileNames) {
        if (!out) return 1;  // output that cannot be written: no more files read
        // Runs before the && below, so an unsound file does not keep later ones from being checked
        // and printed.
        FileCheck c = CheckFile(name, request, fileOps);
        sound = sound && Sound(c, request.strict);
        if (request.checkJson) {
            PrintJson(name, c, request.strict, out);
        } else {
            PrintText(name, c, request.strict, out);
        }
    }
    return sound ? 0 : 1;
}

}  // namespace talviron
