/*
 * Copies a player in two stages: ReadInventory takes the values out of FROM into an Inventory, and
 * CopyInto brings them into TO. CopyInto first plans every write against TO's layout, then makes
 * the writes while the journal holds them back, reads them back in CheckResult, and only then lets
 * them through to the file. A refusal at any of these steps is a ScriptError, which RunCopyPlayer
 * turns into a message and an exit status. The order matters: reads see held writes, so the values
 * shown as old must be read before the first write.
 */
#include "control/copy_player.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "control/body_edits.hpp"
#include "control/field_names.hpp"
#include "control/held_signals.hpp"
#include "control/program.hpp"
#include "control/scripting.hpp"
#include "savegame/body_position.hpp"
#include "savegame/player_writes.hpp"
#include "session/row_values.hpp"
#include "session/shown_names.hpp"
#include "session/status_rows.hpp"

namespace talviron {
namespace {

using F = FieldId;

// What is carried, in the order it is written: the armour type after the
// points (which give blue armour to a player without a type), the maxima
// before the counts. The weapon in hand is not carried: the record's
// weapon sprites, which the game keeps beside it, stay TO's. absent is
// what a format without the field stands for: the fist is always owned
// where it has no slot. A field that may be dropped is left out where TO's
// format lacks it: the backpack's doubled maxima are carried in the maxima.
struct Carried {
    FieldId id;
    const char* label;  // for fields without a row of the status screen
    std::int64_t absent = 0;
    bool mayDrop = false;
};

// clang-format off
constexpr Carried CarriedFields[] = {
    {F::Health,              "Health"},
    {F::Armor,               "Armor"},
    {F::ArmorType,           "Armor Type"},
    {F::Fist,                "Fist", 1},
    {F::Pistol,              "Pistol"},
    {F::Shotgun,             "Shotgun"},
    {F::Chaingun,            "Machine Gun"},
    {F::RocketLauncher,      "Rocket Launcher"},
    {F::PlasmaGun,           "Plasma Gun"},
    {F::Bfg9000,             "BFG 9000"},
    {F::Chainsaw,            "Chainsaw"},
    {F::SuperShotgun,        "Super Shotgun"},
    {F::Backpack,            "Backpack", 0, true},
    {F::BulletsMax,          "Bullets Max"},
    {F::ShellsMax,           "Shells Max"},
    {F::RocketsMax,          "Rockets Max"},
    {F::CellsMax,            "Cells Max"},
    {F::Bullets,             "Bullets"},
    {F::Shells,              "Shells"},
    {F::Rockets,             "Rockets"},
    {F::Cells,               "Cells"},
    {F::BlueCard,            "Blue Card Key"},
    {F::YellowCard,          "Yellow Card Key"},
    {F::RedCard,             "Red Card Key"},
    {F::BlueSkull,           "Blue Skull Key"},
    {F::YellowSkull,         "Yellow Skull Key"},
    {F::RedSkull,            "Red Skull Key"},
    {F::ComputerMap,         "Computer Map"},
    {F::Invulnerability,     "Invulnerability"},
    {F::LightAmp,            "Light Amp Visor"},
    {F::PartialInvisibility, "Partial Inviso"},
    {F::RadiationSuit,       "Radiation Suit"},
    {F::Berserk,             "Berzerk Mode"},
};
// clang-format on

// The bits the cheat rows stand for: the switches every format shares. A
// port's own bits beyond them stay TO's.
std::int64_t CheatRowBits() {
    std::int64_t bits = 0;
    // A row that is no switch has bit 0 and adds nothing here.
    for (const StatusRow& row : AllStatusRows()) bits |= row.bit;
    return bits;
}

// The player of FROM as read: the values of the fields its format has.
struct Inventory {
    std::string fileName{};
    std::string format{};
    // A missing key means that FROM's format has no such field, which is not the same as a value
    // of 0: Plan puts the field's absent value in its place.
    std::map<FieldId, std::int64_t> values{};
    // Empty when no body was found for the player; BodyApart then has nothing to carry.
    std::optional<std::int64_t> bodyHealth{};
    std::optional<BodyPosition> position{};
    std::optional<SectorHeights> heights{};
    // 0 where the format keeps no such number, as HeaderNumber gives it.
    std::int64_t episode = 0, map = 0;
};

// Players count from 0 inside the program and from 1 in messages: {0, 2} becomes "1, 3".
std::string PlayerList(const std::vector<int>& players) {
    std::string list;
    for (int p : players) list += (list.empty() ? "" : ", ") + std::to_string(p + 1);
    return list;
}

// Selects the player given (or the first in the save); throws when the save
// does not have them.
void ChoosePlayer(Session& session, const std::optional<std::string>& given) {
    std::vector<int> players = PlayersInSave(session);
    // "2" on the command line is player 1 here. Without a given player, wanted comes from the list
    // itself and is found below, so the message may use *given: it is reached only when there is
    // one.
    int wanted = given ? std::stoi(*given) - 1 : players.front();
    if (std::find(players.begin(), players.end(), wanted) == players.end()) {
        throw ScriptError{"player " + *given + " is not in " + session.fileName +
                          " (it has player" + (players.size() > 1 ? "s " : " ") +
                          PlayerList(players) + "): nothing written"};
    }
    SelectPlayer(session, wanted);
}

// Turns a failed read into a ScriptError, so callers can use the number without a check of their
// own. The file's own reason is preferred, and taking it also clears the way for the general text
// when there is none.
std::int64_t Read(Session& session, FieldAddress address) {
    NumberRead read = ReadField(session.save.file, address);
    if (!read.ok) {
        throw ScriptError{
            session.save.file.TakeFailure().value_or(session.fileName + ": cannot read") +
            " (nothing written)"};
    }
    return read.value;
}

std::int64_t HeaderNumber(Session& session, FieldId id) {
    auto address = AddressOf(session.save, id);
    return address ? Read(session, *address) : 0;
}

// The SaveFile of FROM lives only inside this function. What CopyInto needs later must therefore
// be in the Inventory as plain values, heights and map numbers included.
Inventory ReadInventory(const Request& request, const FileOps& fileOps) {
    SaveFile file(request.copyFrom, fileOps, OpenMode::ReadOnly);
    if (auto opened = file.CheckOpenable(); !opened) {
        throw ScriptError{"cannot open " + request.copyFrom + ": " + opened.Reason()};
    }
    Session session{.save = Savegame{.file = file}, .fileName = request.copyFrom};
    SaveFile::Command command(file, false);
    StartSession(session);
    if (session.save.readOnly) {
        throw ScriptError{request.copyFrom + ": " + *session.save.readOnly +
                          " Its player is not copied; nothing written."};
    }
    // With --player alone, the same number picks the player in both saves; --from-player overrides
    // it for FROM only.
    ChoosePlayer(session, request.fromPlayer ? request.fromPlayer : request.player);
    Inventory from{.fileName = request.copyFrom, .format = session.save.layout->name};
    for (const Carried& carried : CarriedFields) {
        // A field the layout lacks is skipped without an error here. Whether that matters depends
        // on TO, so Plan decides it.
        if (auto address = AddressOf(session.save, carried.id, session.current)) {
            from.values[carried.id] = Read(session, *address);
        }
    }
    if (request.cheats) {
        if (auto address = AddressOf(session.save, F::Cheats, session.current)) {
            from.values[F::Cheats] = Read(session, *address);
        }
    }
    if (auto health = AddressOf(session.save, F::Health, session.current)) {
        if (auto body = BodyHealthAddress(session.save, session.current)) {
            // The body's health is read with the record's Health field description, but at the
            // body's address, so both numbers are read alike and BodyApart can compare them.
            from.bodyHealth = Read(session, {health->field, *body});
        }
    }
    from.position = ReadBodyPosition(session.save, session.current);
    from.heights = ReadBodyHeights(session.save, session.current);
    from.episode = HeaderNumber(session, F::Episode);
    from.map = HeaderNumber(session, F::Map);
    // A failure still kept by the file ends the run here; otherwise an empty position could later
    // be reported as a body that was not found.
    if (auto failure = file.TakeFailure()) throw ScriptError{*failure + " (nothing written)"};
    // BodyApart calls values.at(F::Health), which would throw std::out_of_range without this
    // check, and RunCopyPlayer catches ScriptError alone.
    if (!from.values.contains(F::Health)) {
        throw ScriptError{request.copyFrom + ": the " + from.format +
                          " format's player records are not known: nothing written"};
    }
    return from;
}

std::string LabelFor(FieldId id) {
    for (const StatusRow& row : AllStatusRows()) {
        // A row with a bit names one switch and not the whole field, so it cannot label a planned
        // write. The one planned id outside CarriedFields is F::Cheats, which ends at the last
        // line.
        if (row.field == id && row.bit == 0) return LabelOf(row);
    }
    for (const Carried& carried : CarriedFields) {
        if (carried.id == id) return carried.label;
    }
    return "Cheats";
}

// One planned write: the field of TO and the value it is to hold.
struct Planned {
    FieldId id;
    std::int64_t value;
};

void CheckFits(const Session& to, const Field& field, const std::string& label,
               std::int64_t value) {
    FieldRange range = RangeOf(field);
    // Both ends belong to the range: if a field holds 0 to 255, then 255 passes and 256 throws.
    if (value >= range.lowest && value <= range.highest) return;
    throw ScriptError{label + ": " + std::to_string(value) + " does not fit " + to.fileName +
                      " (the " + to.save.layout->name + " format holds " +
                      std::to_string(range.lowest) + " to " + std::to_string(range.highest) +
                      " there): nothing written"};
}

// The values TO is to hold, each checked against TO's field; throws when
// one does not fit.
std::vector<Planned> Plan(Session& to, const Inventory& from, bool cheats) {
    std::vector<Planned> plan;
    for (const Carried& carried : CarriedFields) {
        auto found = from.values.find(carried.id);
        // Where FROM has no fist field the value is 1, its absent value; for the other fields it
        // is 0, so TO's own value is overwritten with 0 and not kept.
        std::int64_t value = found != from.values.end() ? found->second : carried.absent;
        const Field* field = FindField(*to.save.layout, carried.id);
        if (field == nullptr) {
            // Leaving a field out is allowed when nothing is lost by it. If TO has no super
            // shotgun, a 0 in FROM is passed over and a 1 is refused; a backpack is passed over
            // either way because of mayDrop.
            if (value == carried.absent || carried.mayDrop) continue;
            throw ScriptError{std::string(carried.label) + ": the " + to.save.layout->name +
                              " format of " + to.fileName + " has no such field, and " +
                              from.fileName + " holds " + std::to_string(value) +
                              ": nothing written"};
        }
        CheckFits(to, *field, carried.label, value);
        plan.push_back({carried.id, value});
    }
    if (cheats) {
        if (auto address = AddressOf(to.save, F::Cheats, to.current)) {
            std::int64_t rows = CheatRowBits();
            auto found = from.values.find(F::Cheats);
            std::int64_t given = found != from.values.end() ? found->second & rows : 0;
            // Clears the shared switches in TO and puts FROM's in their place. With row bits 7, TO
            // at 0x15 and FROM at 0x0A, 0x10 is kept from TO and 2 comes from FROM, giving 0x12.
            // If FROM has no cheat field, given is 0 and the shared switches go off.
            std::int64_t value = (Read(to, *address) & ~rows) | given;
            CheckFits(to, *address->field, "Cheats", value);
            plan.push_back({F::Cheats, value});
        } else if (from.values.contains(F::Cheats) &&
                   (from.values.at(F::Cheats) & CheatRowBits())) {
            throw ScriptError{"Cheats: the " + std::string(to.save.layout->name) + " format of " +
                              to.fileName + " has no cheat switches: nothing written"};
        }
    }
    return plan;
}

// The body's own health, where FROM keeps it apart from the record's.
std::optional<std::int64_t> BodyApart(Session& to, const Inventory& from) {
    // Equal numbers need no write of their own: record 100 and body 100 give nothing, record 100
    // and body 80 give 80. The at() relies on ReadInventory having refused an Inventory without
    // Health.
    if (!from.bodyHealth || *from.bodyHealth == from.values.at(F::Health)) return std::nullopt;
    if (to.save.layout->body == nullptr) return std::nullopt;
    CheckFits(to, *FindField(*to.save.layout, F::Health), "Health (body)", *from.bodyHealth);
    return from.bodyHealth;
}

// Either throws or returns a move; it never returns an empty optional. Nothing is written here, so
// a refusal leaves even the held writes untouched.
std::optional<BodyMove> PlanPosition(Session& to, const Inventory& from) {
    std::int64_t episode = HeaderNumber(to, F::Episode);
    std::int64_t map = HeaderNumber(to, F::Map);
    if (episode != from.episode || map != from.map) {
        throw ScriptError{"--position: " + from.fileName + " is of episode " +
                          std::to_string(from.episode) + ", map " + std::to_string(from.map) +
                          ", " + to.fileName + " of episode " + std::to_string(episode) + ", map " +
                          std::to_string(map) +
                          ": a position is carried only within one map; nothing written"};
    }
    if (!from.position) {
        throw ScriptError{"--position: the player's body was not found in " + from.fileName +
                          ": nothing written"};
    }
    // Asked before any write. For health a missing body is only a warning, but a position has
    // nowhere else to go, so here it is refused.
    if (!BodyAddress(to.save, to.current)) {
        throw ScriptError{"--position: the player's body was not found in " + to.fileName +
                          ": nothing written"};
    }
    return BodyMove{.x = from.position->x,
                    .y = from.position->y,
                    .z = from.position->z,
                    .angle = from.position->angle,
                    .heights = from.heights};
}

// What --set prints, for every row, and the values no row shows: the armour
// type, the fist, the maxima, the powers' tics; then the position.
using Shown = std::vector<std::pair<std::string, std::string>>;

// Which entries appear, and in what order, depends on the layout, the rows and the position flag,
// not on the values. Two calls for the same save therefore line up, and CopyInto can compare them
// index by index.
Shown ShownValues(Session& session, bool position) {
    Shown shown;
    const Layout& layout = *session.save.layout;
    for (const StatusRow& row : AllStatusRows()) {
        if (LayoutHasRow(layout, row)) {
            shown.emplace_back(LabelOf(row), RowValueText(ReadRowValue(session, row)));
        }
    }
    for (const Carried& carried : CarriedFields) {
        const Field* field = FindField(layout, carried.id);
        if (field == nullptr) continue;
        bool hasRow = std::any_of(AllStatusRows().begin(), AllStatusRows().end(),
                                  [&](const StatusRow& row) { return row.field == carried.id; });
        // A field with a row was already shown by the loop above. Powers are the exception: they
        // get a second entry with the plain number, such as "Light Amp Visor Tics" beside "Light
        // Amp Visor".
        if (hasRow && field->kind != FieldKind::Power) continue;
        std::string label = std::string(carried.label) + (hasRow ? " Tics" : "");
        shown.emplace_back(label, NumberText(ReadNumberField(session, carried.id)));
    }
    if (position) shown.emplace_back("Position", PositionText(session));
    return shown;
}

// Every carried value reads back from TO as planned, and TO still reads
// as a save of its format that may be written: otherwise nothing is.
void CheckResult(Session& to, const std::vector<Planned>& plan,
                 std::optional<std::int64_t> bodyHealth) {
    // Runs after all the writes, since a later one can change what an earlier one set, as armour
    // points can give an armour type. AddressOf should find every id, because Plan took in only
    // fields that TO's layout has.
    for (const Planned& planned : plan) {
        auto address = AddressOf(to.save, planned.id, to.current);
        std::int64_t now = Read(to, *address);
        if (now != planned.value) {
            throw ScriptError{LabelFor(planned.id) + ": " + to.fileName + " would hold " +
                              std::to_string(now) + ", not " + std::to_string(planned.value) +
                              ": nothing written"};
        }
    }
    if (bodyHealth) {
        auto health = AddressOf(to.save, F::Health, to.current);
        auto body = BodyHealthAddress(to.save, to.current);
        if (!body || Read(to, {health->field, *body}) != *bodyHealth) {
            throw ScriptError{"Health (body): " + to.fileName + " would not hold " +
                              std::to_string(*bodyHealth) + ": nothing written"};
        }
    }
    // A second Savegame on the same file has its layout detected from the start, from the bytes as
    // the held writes leave them. Comparing with to.save alone would show only what was detected
    // before the writes.
    Savegame after{.file = to.save.file};
    DetectLayout(after);
    if (after.layout != to.save.layout || after.readOnly) {
        throw ScriptError{to.fileName + " would no longer read as a " + to.save.layout->name +
                          " save that may be written (" +
                          after.readOnly.value_or(std::string("now ") + after.layout->name) +
                          "): nothing written"};
    }
}

int CopyInto(const Request& request, const Inventory& from, std::ostream& out, std::ostream& err,
             const FileOps& fileOps) {
    // A dry run takes the same path, held writes and checks included, on a file opened read-only.
    // It skips only the step that lets the writes through, so it refuses whatever the checks would
    // refuse in a real run.
    const bool writes = !request.dryRun;
    SaveFile file(request.fileName, fileOps, writes ? OpenMode::ReadWrite : OpenMode::ReadOnly);
    // Every write is held first, where the reads see it: only a result
    // that passes every check reaches the file.
    file.Journal().Hold();
    if (auto opened = file.CheckOpenable(); !opened) {
        throw ScriptError{"cannot open " + request.fileName + ": " + opened.Reason() +
                          " (nothing written)"};
    }
    Session to{.save = Savegame{.file = file}, .fileName = request.fileName};
    SaveFile::Command command(file, writes);
    StartSession(to);
    if (to.save.readOnly)
        throw ScriptError{request.fileName + ": " + *to.save.readOnly + " Nothing written."};
    ChoosePlayer(to, request.player);

    // Plan, BodyApart and PlanPosition only read, so TO is still as it was when one of them
    // throws.
    std::vector<Planned> plan = Plan(to, from, request.cheats);
    std::optional<std::int64_t> bodyHealth = BodyApart(to, from);
    std::optional<BodyMove> move;
    if (request.position) move = PlanPosition(to, from);
    if (auto failure = file.TakeFailure()) throw ScriptError{*failure + " (nothing written)"};

    const Shown before = ShownValues(to, request.position);
    bool bodyMissing = false;
    for (const Planned& planned : plan) {
        WriteResult result = WriteValue(to.save, to.current, planned.id, planned.value);
        // A missing body does not stop the loop: the record is still filled in, and the user is
        // warned at the end.
        bodyMissing = bodyMissing || result == WriteResult::BodyNotFound;
    }
    bool bodyWritten = true;
    if (bodyHealth) {
        WriteResult result = WriteBodyHealth(to.save, to.current, *bodyHealth);
        // BodyNotFound passes here because bodyMissing covers that case; any other result but
        // Written ends the copy below.
        bodyWritten = result == WriteResult::Written || result == WriteResult::BodyNotFound;
    }
    // MoveBody stands left of &&, so it runs even after a refused health write, and its success
    // cannot hide that refusal. Unlike health, a move accepts nothing but Written.
    if (move)
        bodyWritten = MoveBody(to.save, to.current, *move) == MoveResult::Written && bodyWritten;
    // The file's own failure is asked for first, since it names a cause; the check after it has
    // only a general message.
    if (auto failure = file.TakeFailure()) throw ScriptError{*failure + " (nothing written)"};
    // A body write refused without a failure of the file is still no copy.
    if (!bodyWritten) throw ScriptError{"the player's body could not be written (nothing written)"};
    // Without a body there is no place to read its health back from, so that part of the check is
    // left out.
    CheckResult(to, plan, bodyMissing ? std::nullopt : bodyHealth);

    if (writes) {
        // Lives to the end of this block, so signals wait through both the writes and the flush
        // and are let in again before the changes are printed.
        HeldSignals held;
        WriteHeld(file);
        // A failed flush is kept as the file's failure: the run ends with it below.
        static_cast<void>(file.Flush());
    }
    // In a dry run this still reads the new values, because the held writes are visible to reads
    // though they never reach the file.
    const Shown after = ShownValues(to, request.position);
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
        if (before[i].second != after[i].second) {
            out << before[i].first << ": " << before[i].second << " -> " << after[i].second << '\n';
        }
    }
    // Only a warning: the exit status stays Normal, since the record itself was written.
    if (bodyMissing) {
        err << "talviron: " << EscapedName(request.fileName)
            << ": the player's body was not found: the game keeps its own health\n";
    }
    // Covers what went wrong while the held writes were put out or flushed. By then the changes
    // have been printed, and the message does not claim that nothing was written.
    if (auto failure = file.TakeFailure()) {
        err << "talviron: " << EscapedName(*failure) << '\n';
        return exit_status::CannotOpen;
    }
    return exit_status::Normal;
}

}  // namespace

int RunCopyPlayer(const Request& request, std::ostream& out, std::ostream& err,
                  const FileOps& fileOps) {
    try {
        // FROM is read to the end before TO is opened, so a bad FROM is refused without touching
        // TO.
        Inventory from = ReadInventory(request, fileOps);
        return CopyInto(request, from, out, err, fileOps);
    } catch (const ScriptError& error) {
        err << "talviron: " << EscapedName(error.message) << '\n';
        return exit_status::CannotOpen;
    }
}

}  // namespace talviron
