#include "checks.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include "control/program.hpp"
#include "control/startup.hpp"
#include "editing/answers.hpp"
#include "savegame/detect.hpp"
#include "savegame/fields.hpp"
#include "savegame/layout.hpp"
#include "savegame/map_geometry.hpp"
#include "savegame/player_body.hpp"
#include "savegame/save_check.hpp"
#include "savegame/savegame.hpp"
#include "savegame/wad_file.hpp"
#include "screen/memory_console.hpp"
#include "screen/status_screen.hpp"

namespace talviron::fuzz {
namespace {

using Problem = std::optional<std::string>;

// Keys from bytes: 0 starts an extended key whose scan code is the next byte.
// Returns whether any ordinary key was a command letter that can write.
bool PushKeys(MemoryConsole& console, Input keys) {
    bool canWrite = false;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == 0 && i + 1 < keys.size()) {
            console.PushKey({key::Extended, keys[++i]});
            continue;
        }
        int code = keys[i];
        canWrite = canWrite || code == 'C' || code == 'c' || code == 'M' || code == 'm';
        console.PushKey({code, 0});
    }
    return canWrite;
}

Problem CursorOffScreen(const ScreenModel& screen, const char* where) {
    int column = screen.CursorColumn();
    int row = screen.CursorRow();
    if (column >= 0 && column < ScreenColumns && row >= 0 && row < ScreenRows) return std::nullopt;
    return std::string(where) + ": cursor at " + std::to_string(column) + "," + std::to_string(row);
}

Problem BadCell(const ScreenModel& screen) {
    for (int row = 0; row < ScreenRows; ++row) {
        for (int column = 0; column < ScreenColumns; ++column) {
            if (screen.At(column, row).colour > StartupColour) {
                return "colour out of range at " + std::to_string(column) + "," +
                       std::to_string(row);
            }
        }
    }
    return std::nullopt;
}

// ---- The answer rules, against a plain reading of the rules.

std::string Trim(std::string s) {
    s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string Lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

Answer ExpectedAnswer(const PromptKind& kind, const std::string& answer) {
    std::string t = Trim(answer);
    if (t.empty()) return Answer::Empty();
    std::string lower = Lower(t);
    if (kind.yesNo) {
        if (lower == "y" || lower == "yes") return Answer::Of(1);
        if (lower == "n" || lower == "no") return Answer::Of(0);
        return Answer::NotUnderstood();
    }
    if (lower == "max") return Answer::Of(kind.maximum);
    std::size_t at = 0;
    bool negative = false;
    if (t[at] == '+' || t[at] == '-') negative = t[at++] == '-';
    int base = 10;
    if (at < t.size() && t[at] == '$') {
        base = 16;
        ++at;
    }
    std::string digits = t.substr(at);
    const char* allowed = base == 10 ? "0123456789" : "0123456789abcdefABCDEF";
    if (digits.empty() || digits.find_first_not_of(allowed) != std::string::npos) {
        return Answer::NotUnderstood();
    }
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    if (negative) {
        return kind.refuseOutside && digits != "0" ? Answer::OutOfRange() : Answer::Of(0);
    }
    // Fifteen digits in either base already exceed every maximum.
    if (digits.size() > 14) {
        return kind.refuseOutside ? Answer::OutOfRange() : Answer::Of(kind.maximum);
    }
    unsigned long long value = std::stoull(digits, nullptr, base);
    if (kind.refuseOutside && value > kind.maximum) return Answer::OutOfRange();
    return Answer::Of(
        static_cast<std::uint32_t>(std::min<unsigned long long>(value, kind.maximum)));
}

// ---- An in-memory savegame behind the file interface, which checks every
// write as it is made.

constexpr const char* SavePath = "fuzz.dsg";
constexpr int SaveFd = 100;

struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    unsigned failAt = 0;  // the operation that fails with EIO; 0: none
    unsigned operations = 0;
    bool faulted = false;
    const Layout* layout = &ClassicLayout;
    Anchors anchors;
    bool readOnly = false;
    std::vector<std::int64_t> bodyFields;  // each body field's place: four bytes
    std::vector<std::uint8_t> original;    // the bytes when the session began
    SaveFile* file = nullptr;              // for the vanilla layouts' anchors, which read nothing
    std::optional<std::string> violation;
    std::size_t writes = 0;
};

MemoryFile* memory = nullptr;

bool Fault() {
    if (memory->failAt == 0 || ++memory->operations != memory->failAt) return false;
    memory->faulted = true;
    errno = EIO;
    return true;
}

// Where a field of a layout is, for the record slot.
std::int64_t PositionOf(const Field& field, const Layout& layout, const Anchors& anchors,
                        int slot) {
    switch (field.scope) {
        case Scope::Header:
            return field.offset;
        case Scope::AfterWads:
            return anchors.afterWads + field.offset;
        case Scope::AfterOptions:
            return anchors.afterOptions + field.offset;
        case Scope::Player:
            break;
    }
    return anchors.recordsStart + field.offset + std::int64_t{slot} * layout.playerStride;
}

// Null when the write is one whole field of the layout (a record field of
// any of the four records, or a field of a player's body), with a value the
// program may write there.
Problem CheckWrite(const Layout& layout, const Anchors& anchors,
                   const std::vector<std::int64_t>& bodyFields,
                   std::span<const std::uint8_t> original, off_t position,
                   std::span<const std::uint8_t> data) {
    const std::size_t n = data.size();
    // U writes back what a command replaced, neighbouring fields as one run:
    // every byte of it must be a byte of a field the editor writes.
    auto editable = [&](std::int64_t at) {
        for (std::int64_t field : bodyFields) {
            if (at >= field && at < field + 4) return true;
        }
        for (std::span<const Field> fields : {layout.headerFields, layout.playerFields})
            for (const Field& field : fields) {
                if (field.scope != Scope::Player && field.id != FieldId::Skill) continue;
                const int bytes =
                    field.width == 3 && field.kind != FieldKind::Bits ? 4 : int{field.width};
                for (int slot = 0; slot < (field.scope == Scope::Player ? MaxPlayers : 1); ++slot) {
                    std::int64_t start = PositionOf(field, layout, anchors, slot);
                    if (at >= start && at < start + bytes) return true;
                }
            }
        return false;
    };
    bool allEditable = n > 0;
    for (std::size_t i = 0; i < n && allEditable; ++i) {
        allEditable = editable(position + static_cast<std::int64_t>(i));
    }
    // What a run of fields held when the session began: U putting it back.
    bool restores = position >= 0 && static_cast<std::size_t>(position) + n <= original.size() &&
                    std::equal(data.begin(), data.end(), original.begin() + position);
    const bool undoRun = allEditable && restores;
    if (undoRun) return std::nullopt;
    Problem mismatch;  // a write at a field's place, of another size
    auto wholeSlot = [&](const Field& field) {
        return n == static_cast<std::size_t>(field.width) ||
               (field.width == 3 && field.kind != FieldKind::Bits && n == 4);
    };
    for (std::span<const Field> fields : {layout.headerFields, layout.playerFields})
        for (const Field& field : fields) {
            for (int slot = 0; slot < (field.scope == Scope::Player ? MaxPlayers : 1); ++slot) {
                if (position != PositionOf(field, layout, anchors, slot)) continue;
                if (!wholeSlot(field)) {
                    if (!mismatch) {
                        mismatch = std::to_string(n) + "-byte write at " +
                                   std::to_string(position) + " on a field of width " +
                                   std::to_string(field.width);
                    }
                    continue;
                }
                if (field.scope != Scope::Player && field.id != FieldId::Skill) {
                    return "write at " + std::to_string(position) +
                           " on a header field the editor never changes";
                }
                if (field.id == FieldId::Skill && data[0] > 4)
                    return "skill written as " + std::to_string(data[0]);
                if (field.kind == FieldKind::Flag && data[0] > 1) {
                    return "flag at " + std::to_string(position) + " written as " +
                           std::to_string(data[0]);
                }
                return std::nullopt;
            }
        }
    for (std::int64_t field : bodyFields) {
        if (position == field && (n == 3 || n == 4)) return std::nullopt;
    }
    // Only U writes runs that are no one field: their bytes must be fields'.
    if (allEditable) return std::nullopt;
    if (mismatch) return mismatch;
    return std::to_string(n) + "-byte write at " + std::to_string(position) +
           " is no field of the " + layout.name + " layout";
}

int MemOpen(const char* path, int) {
    if (Fault()) return -1;
    if (std::strcmp(path, SavePath) != 0) {
        errno = ENOENT;
        return -1;
    }
    return SaveFd;
}

int MemFstat(int fd, struct stat* st) {
    if (fd != SaveFd) {
        errno = EBADF;
        return -1;
    }
    if (Fault()) return -1;
    *st = {};
    st->st_mode = S_IFREG | 0600;
    st->st_size = static_cast<off_t>(memory->bytes.size());
    return 0;
}

ssize_t MemPread(int fd, void* buffer, size_t count, off_t offset) {
    if (fd != SaveFd || offset < 0) {
        errno = fd != SaveFd ? EBADF : EINVAL;
        return -1;
    }
    if (Fault()) return -1;
    auto size = static_cast<off_t>(memory->bytes.size());
    if (offset >= size) return 0;
    auto n = static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(count), size - offset));
    std::memcpy(buffer, memory->bytes.data() + offset, n);
    return static_cast<ssize_t>(n);
}

ssize_t MemPwrite(int fd, const void* buffer, size_t count, off_t offset) {
    if (fd != SaveFd || offset < 0) {
        errno = fd != SaveFd ? EBADF : EINVAL;
        return -1;
    }
    if (Fault()) return -1;
    std::span<const std::uint8_t> data(static_cast<const std::uint8_t*>(buffer), count);
    if (!memory->violation) {
        Problem problem;
        if (memory->readOnly) {
            problem = "a write into a save shown read-only";
        } else {
            problem = CheckWrite(*memory->layout, memory->anchors, memory->bodyFields,
                                 memory->original, offset, data);
        }
        // A failed read while the layout is chosen can make the program
        // take another of the vanilla layouts: judge the write by those then.
        for (const Layout* other : {&Doom19Layout, &ClassicLayout}) {
            if (!problem || !memory->faulted) break;
            problem = CheckWrite(*other, *other->anchors(*memory->file), {}, memory->original,
                                 offset, data);
        }
        memory->violation = problem;
    }
    // As pwrite(2) does: a write past the end lengthens the file.
    auto end = static_cast<std::size_t>(offset) + count;
    if (end > memory->bytes.size()) memory->bytes.resize(end);
    std::memcpy(memory->bytes.data() + offset, buffer, count);
    ++memory->writes;
    return static_cast<ssize_t>(count);
}

int MemClose(int fd) {
    if (fd != SaveFd) {
        errno = EBADF;
        return -1;
    }
    return Fault() ? -1 : 0;
}

int MemFdatasync(int fd) {
    if (fd != SaveFd) {
        errno = EBADF;
        return -1;
    }
    return Fault() ? -1 : 0;
}

const FileOps MemoryOps{MemOpen, MemFstat, MemPread, MemPwrite, MemClose, MemFdatasync};

// The layout, anchors and bodies as the program finds them, read before
// any fault is injected.
void Detect(MemoryFile& file) {
    unsigned failAt = std::exchange(file.failAt, 0);
    memory = &file;
    {
        SaveFile save(SavePath, MemoryOps);
        Savegame game{.file = save};
        DetectLayout(game);
        file.layout = game.layout;
        file.anchors = game.anchors;
        file.readOnly = game.readOnly.has_value();
        // The body's fields an edit writes: its health, and where it stands
        // (position, angle, momentum, the heights under and over it).
        for (int p = 0; p < MaxPlayers; ++p) {
            auto body = BodyAddress(game, PlayerAt(game, p));
            if (!body) continue;
            const BodyRule& r = *game.layout->body;
            for (int offset :
                 std::initializer_list<int>{r.health, r.x, r.y, r.z, r.angle, r.momentum,
                                            r.momentum + 4, r.momentum + 8, r.floorz, r.ceilingz}) {
                file.bodyFields.push_back(*body + offset);
            }
        }
    }
    memory = nullptr;
    file.failAt = failAt;
    file.operations = 0;
    file.faulted = false;
}

}  // namespace

std::optional<std::string> CheckAnswer(Input data) {
    if (data.size() < 2) return std::nullopt;
    constexpr std::array<const PromptKind*, 3> kinds{&YesNoPrompt, &CountPrompt, &SkillPrompt};
    const PromptKind& kind = *kinds[data[0] % kinds.size()];
    Input rest = data.subspan(2);
    std::string answer;
    if (data[1] & 1) {
        MemoryConsole console;
        PushKeys(console, rest);
        console.PushKey({key::Enter, 0});
        try {
            answer = console.ReadAnswer().value_or("");
        } catch (const ProgramEnd&) {
            return std::nullopt;  // Ctrl-C among the keys
        }
        if (answer.size() > MaxAnswerLength)
            return "answer of " + std::to_string(answer.size()) + " characters";
        for (char c : answer) {
            if (static_cast<unsigned char>(c) < 32)
                return "control character " + std::to_string(c) + " kept in an answer";
        }
        if (auto p = CursorOffScreen(console.Screen(), "answer echo")) return p;
    } else {
        answer.assign(reinterpret_cast<const char*>(rest.data()), rest.size());
    }
    Answer got = ReadAnswerFor(kind, answer);
    if (got.kind == Answer::Kind::Value &&
        (got.value > kind.maximum || (kind.yesNo && got.value > 1))) {
        return "value " + std::to_string(got.value) + " above the maximum " +
               std::to_string(kind.maximum);
    }
    Answer expected = ExpectedAnswer(kind, answer);
    if (!(got == expected)) {
        return std::string("answer for ") + kind.text + " read as kind " +
               std::to_string(static_cast<int>(got.kind)) + " value " + std::to_string(got.value) +
               ", expected kind " + std::to_string(static_cast<int>(expected.kind)) + " value " +
               std::to_string(expected.value);
    }
    return std::nullopt;
}

std::optional<std::string> CheckScreen(Input data) {
    if (data.size() > 600) data = data.first(600);
    // Byte by byte, from where the description starts.
    ScreenModel model;
    model.MoveCursor(55, 2);
    for (std::uint8_t byte : data) {
        model.Write(std::string_view(reinterpret_cast<const char*>(&byte), 1));
        if (auto p = CursorOffScreen(model, "after one byte")) return p;
    }
    // The whole status screen of a savegame starting with these bytes.
    MemoryFile file;
    memory = &file;
    file.bytes.assign(data.begin(), data.end());
    file.bytes.resize(std::max<std::size_t>(file.bytes.size(), 1254));
    MemoryConsole console;
    SaveFile save(SavePath, MemoryOps);
    Session session{.save = Savegame{.file = save}, .fileName = SavePath};
    console.SetMode(DisplayMode::FullScreen);
    StartSession(session);
    DrawStatusScreen(console, session);
    memory = nullptr;
    if (auto p = CursorOffScreen(console.Screen(), "status screen")) return p;
    return BadCell(console.Screen());
}

std::optional<std::string> CheckSession(Input data) {
    if (data.size() < 3) return std::nullopt;
    std::size_t length = (data[0] | data[1] << 8) % 8193u;
    length = std::min(length, data.size() - 3);
    MemoryFile file;
    file.failAt = data[2];
    file.bytes.assign(data.begin() + 3, data.begin() + 3 + static_cast<std::ptrdiff_t>(length));
    Detect(file);
    file.original = file.bytes;
    const std::vector<std::uint8_t> before = file.bytes;
    Input keys = data.subspan(3 + length);
    // Every command key redraws the screen: a few hundred keys go far enough.
    if (keys.size() > 256) keys = keys.first(256);

    MemoryConsole console;
    bool canWrite = PushKeys(console, keys);
    ProgramOptions options;
    options.bannerMs = 0;
    options.fileOps = &MemoryOps;
    memory = &file;
    SaveFile anchorsOnly(SavePath, MemoryOps);
    file.file = &anchorsOnly;
    Problem problem;
    try {
        RunProgram({SavePath}, console, options);
    } catch (const ScriptEnded&) {
        // The keys ran out: the session simply stops here.
    } catch (const std::exception& error) {
        problem = std::string("unexpected exception: ") + error.what();
    }
    memory = nullptr;
    if (problem) return problem;
    if (file.violation) return file.violation;
    if (file.bytes.size() != before.size()) {
        return "file size changed from " + std::to_string(before.size()) + " to " +
               std::to_string(file.bytes.size());
    }
    if (!canWrite && file.writes > 0) return "a write without any C or M key";
    if (auto p = CursorOffScreen(console.Screen(), "end of session")) return p;
    return BadCell(console.Screen());
}

Problem CheckWalk(Input data) {
    MemoryFile file;
    memory = &file;
    file.bytes.assign(data.begin(), data.end());
    const std::vector<std::uint8_t> before = file.bytes;
    SaveCheck check;
    {
        SaveFile save(SavePath, MemoryOps, OpenMode::ReadOnly);
        Savegame game{.file = save};
        DetectLayout(game);
        check = CheckSave(game);
    }
    memory = nullptr;
    if (file.writes > 0 || file.bytes != before) return "the check wrote to the file";
    std::int64_t last = -1;
    for (const CheckProblem& problem : check.problems) {
        std::int64_t offset = problem.offset.value_or(-1);
        if (offset > static_cast<std::int64_t>(before.size())) {
            return "problem at " + std::to_string(offset) + " outside a file of " +
                   std::to_string(before.size()) + " bytes: " + problem.message;
        }
        if (offset < last) return "problems out of order at " + problem.message;
        if (problem.message.empty()) return "a problem without words";
        last = offset;
    }
    return std::nullopt;
}

Problem CheckWad(Input data) {
    WadSet wads;
    if (!wads.Add(WadInMemory("fuzz.wad", data))) return std::nullopt;
    for (std::size_t i = 0; i < wads.LumpCount(); ++i) {
        const WadLump& lump = wads.Lump(i);
        if (lump.offset < 0 || lump.size < 0 ||
            lump.offset + lump.size > static_cast<std::int64_t>(data.size()) ||
            (lump.size > 0 && !wads.Read(lump))) {
            return "lump " + lump.name + " outside the bytes";
        }
        Result<MapData> load = LoadMap(wads, lump.name);
        if (!load) continue;
        for (const MapThing& thing : load->things) {
            std::size_t sector = SectorAt(*load, thing.x * 65536, thing.y * 65536);
            if (sector >= load->floors.size()) return "the walk ended outside the sectors";
        }
        for (int player = 0; player < 4; ++player) {
            if (auto start = PlayerStart(*load, player)) StartAngle(*start);
        }
    }
    return std::nullopt;
}

}  // namespace talviron::fuzz
