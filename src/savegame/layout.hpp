#pragma once

// A savegame layout: where each value lives, as data. Each format is one file
// (layout_<name>.cpp) holding its detection (a bid), its field tables, its
// body rule, its thinkers and its check rules, and one line in layouts.def,
// the list that declares the layouts and orders detection.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "savegame/check_finding.hpp"
#include "savegame/result.hpp"
#include "savegame/save_bytes.hpp"
#include "savegame/save_file.hpp"

namespace talviron {

// Every value the program shows or changes, whatever the savegame layout.
enum class FieldId : std::uint8_t {
    Description,
    Version,
    Skill,
    Episode,
    Map,
    LevelTime,  // in tics, 35 a second
    Player1Present,
    Player2Present,
    Player3Present,
    Player4Present,
    Health,
    Armor,
    ArmorType,
    Invulnerability,
    Berserk,
    PartialInvisibility,
    RadiationSuit,
    ComputerMap,
    LightAmp,
    BlueCard,
    YellowCard,
    RedCard,
    BlueSkull,
    YellowSkull,
    RedSkull,
    Fist,
    Pistol,
    Shotgun,
    Chaingun,
    RocketLauncher,
    PlasmaGun,
    Bfg9000,
    Chainsaw,
    SuperShotgun,
    Bullets,
    Shells,
    Rockets,
    Cells,
    BulletsMax,
    ShellsMax,
    RocketsMax,
    CellsMax,
    Cheats,
    ReadyWeapon,
    Backpack,     // set once a backpack has doubled the maxima: another one adds only ammunition
    PlayerState,  // 0 alive, 1 dead, 2 to be reborn
    Kills,        // what the intermission counts for the player
    Items,
    Secrets,
};

enum class Scope : std::uint8_t {
    Header,        // at its offset from the start of the file
    AfterWads,     // from the byte after the WAD list's zero byte
    Player,        // from the start of the player's record
    AfterOptions,  // from the byte after the game options (a port's header)
};

// What a field's bytes mean. Its width (the bytes read and written) decides
// the rest: a number of three bytes is the low part of a four-byte slot.
enum class FieldKind : std::uint8_t {
    Text,    // bytes up to a zero byte, at most width of them (0: up to 255)
    Number,  // little-endian; four bytes are signed
    Flag,    // set when nonzero; written as 1 or 0
    Power,   // a timer, running while its slot is nonzero (-1: for ever)
    Bits,    // flag bits
    High,    // a number with its high byte first (the vanilla level time)
};

// A value a layout's table must give: it has no default, so a row that
// leaves one out does not compile, where an int would be 0 (and the row
// would read and write the file's first bytes).
template <typename T>
class Required {
  public:
    constexpr Required(T value) : value_(value) {}
    constexpr operator T() const { return value_; }

  private:
    T value_;
};

struct Field {
    FieldId id;
    Scope scope;
    Required<int> offset;
    Required<int> width;  // bytes read and written
    FieldKind kind;
};

constexpr int MaxPlayers = 4;

// Where the parts of a file that move with its contents begin.
struct Anchors {
    std::int64_t afterWads = 0;
    std::int64_t recordsStart = 0;
    // The bytes each record holds beyond the layout's playerStride, in
    // record order: Woof! 15 and Nugget Doom keep the levels each player
    // has visited in the record.
    std::array<std::int64_t, MaxPlayers> recordExtra{};
    // 0 where the layout has no such place: its fields are not there.
    std::int64_t afterOptions = 0;
};

// The player's body: the map object the game makes the player's on load.
// The game takes the last one naming the player (an earlier one is a
// "voodoo doll"). Offsets are from the start of the map object.
struct BodyRule {
    std::uint8_t mobjClass;  // the thinker class byte before a map object
    bool padded;             // zero bytes pad the class byte to a multiple of four
    Required<int> x, y, z, angle, radius, type, health, player;
    // momx, momy and momz follow each other from momentum; floorz and
    // ceilingz are the heights the game last found under and over the body.
    Required<int> momentum, floorz, ceilingz;
    // The sectors' records follow the players' records: their size, and
    // whether the floor and ceiling heights (their first two values) are
    // 16-bit whole map units or 32-bit fixed point.
    Required<int> sectorRecord;
    bool fixedHeights;
    // Then a record per linedef and one per side of it: their sizes, which
    // with the map's counts give the world's size (0: not known, and the
    // map's fit is judged by its sectors alone).
    int lineRecord = 0;
    int sideRecord = 0;
    int afterWorld = 0;  // bytes between the world and the first thinker
    // Where the thinkers end: the position of the end marker, or null.
    std::optional<std::int64_t> (*endMarker)(SaveFile& file, std::int64_t size);
};

// The bytes of the world's records for a map of so many sectors, lines and
// sides used by a line (afterWorld not included).
constexpr std::int64_t WorldRecordBytes(const BodyRule& rule, std::int64_t sectors,
                                        std::int64_t lines, std::int64_t sides) {
    return sectors * rule.sectorRecord + lines * rule.lineRecord + sides * rule.sideRecord;
}

// What an index saved in a record stands for, as the game's loader uses
// it: it turns the index into an entry of one of its tables, unchecked.
enum class IndexOf : std::uint8_t {
    State,              // a map object's state
    SpriteState,        // a weapon sprite's state: 0 and below are none
    SpriteStateOrZero,  // a weapon sprite's state: 0 is none
    Type,               // a map object's type
    Sprite,             // a map object's sprite
    Frame,              // a map object's frame of its sprite, below the full-bright bit
    Sector,             // a sector of the map
    Line,               // a line of the map
    LineOrNone,         // a line of the map, or -1 for none
    MapObject,          // a map object by its place in the list, from 1; 0 for none
    Player,             // a player by number from 1; 0 and below for none
    PlayerOrZero,       // a player by number from 1; 0 for none
};

// An index in a saved record: its place from the record's start, and its
// width (4, or 8 where a port copies a pointer whole).
struct SavedIndex {
    const char* what;  // "state", "sector"
    Required<int> at;
    Required<int> width;
    IndexOf of;
};

// A thinker a port saves by its class byte, other than a map object: its
// class byte, whether zero bytes pad that byte to a multiple of four, and
// the size of the record after them.
struct ThinkerClass {
    std::uint8_t id;
    const char* name;
    bool padded;
    Required<int> size;
    // The indices its loader looks up (its sector, its line).
    std::span<const SavedIndex> indices = {};
};

// How many entries one of the game's tables has in the engine, and whether
// a DEHACKED lump may add more: an index past them is then sound in a game
// made with one, and only a negative one is surely broken.
struct GameTable {
    int entries = 0;  // 0: not known, nothing is judged
    bool dehackedAdds = false;
};

struct GameTables {
    GameTable states, types, sprites;
    // The most frames any sprite can have (the letters a sprite lump's name
    // may give): a frame past them is none of any sprite's.
    GameTable frames;
    // The players the engine keeps (more than a game has, in some ports).
    GameTable players;
};

// What the game's loader says when it stops on a class byte it does not
// know: before and after the byte's value.
struct GameSays {
    const char* before;
    const char* after;
};

// How a port lists its thinkers after the world: a class byte, the zero
// padding the body rule asks for, a record, until an end class. The map
// objects' class and padding are the body rule's.
struct ThinkerFormat {
    int mobjSize;
    int functionAt;          // the thinker's function, one value in every map object
    std::uint8_t endOfList;  // ends the map objects (with the specials, in one list)
    // The specials in a list of their own, after one sound target of
    // soundTargetSize bytes per sector (a map object's number, 0 for none).
    bool specialsApart;
    int soundTargetSize;
    std::uint8_t endOfSpecials;
    std::span<const ThinkerClass> specials;
    GameSays unknownThinker, unknownSpecial;
    // Classes below this that the table lacks are the port's own, for
    // thinkers no DOOM map here has made: their size is not known.
    std::uint8_t unmeasuredBelow;
    // The indices in a map object its loader looks up (state, type, the
    // objects it follows).
    std::span<const SavedIndex> mobjIndices = {};
};

// What the format's loader reads after the thinkers' lists, up to its end
// marker, and what it makes of the bytes after it: judged from listEnd (the
// last list's end class byte) into out. The bytes are the file's.
using EndsRule = void (*)(SaveBytes& file, std::int64_t listEnd, Findings& out);

// A record value the game divides by on every tic that another is not 0,
// at offsets from the record's start: a divisor of 0 then stops the game.
struct RecordDivisor {
    const char* what;
    Required<int> at;
    Required<int> width;  // 1 or 4 bytes
    const char* whileWhat;
    Required<int> whileAt;  // 4 bytes
};

// A weapon as the check names it, by the field of its owned value.
struct NamedWeapon {
    FieldId owned;
    const char* name;
};

// What the loader reads between the thinkers' lists and the end marker,
// where that follows the map (DSDA-Doom's links of the map objects to the
// sectors and the blockmap): the map's sectors and the blocks of its
// blockmap, and each map object's first byte, in file order.
struct MapTail {
    std::int64_t sectors = 0;
    std::int64_t blocks = 0;
    std::span<const std::int64_t> mobjs{};
};
// Walked from listEnd as the loader reads it, to the end marker and what
// follows it, into out.
using TailRule = void (*)(SaveBytes& file, std::int64_t listEnd, const MapTail& map, Findings& out);

// How --check follows a format past its records. Every layout whose
// thinkers are walked has one (a test holds every layout to it).
// The world's records are the body rule's (sectorRecord, lineRecord,
// sideRecord, afterWorld).
struct CheckRules {
    const char* coverage;  // the parts followed, for --json's "checked"
    bool worldPadded;      // zero bytes pad the world's start to a multiple of four
    EndsRule ends;
    // With the map, taken instead of ends where it is set.
    TailRule tail = nullptr;
    // The engine's tables the saved indices look up.
    GameTables tables = {};
    // The indices in a player's record its loader looks up (the weapon
    // sprites' states), from the record's start.
    std::span<const SavedIndex> recordIndices = {};
    // The weapons whose owned value (a 4-byte slot) the port's status bar
    // takes as the number of the picture it draws, of two (-1: none); empty
    // where the bar tests the value as a flag.
    std::span<const NamedWeapon> ownedDrawnBy = {};
    std::span<const RecordDivisor> recordDivisors = {};
};
// The game a save is of: DOOM names its maps E1M1 ..., DOOM II MAP01 ...
enum class Game : std::uint8_t { Unknown, Doom, Doom2 };

struct Layout {
    const char* name;
    // How sure the layout is that the file is one of its own: the highest
    // bid wins; 0 is "not mine".
    int (*bid)(SaveFile& file);
    // Null when the file's own structure cannot be followed.
    std::optional<Anchors> (*anchors)(SaveFile& file);
    int playerStride;
    // In the later releases an absent player has no record: the records of the
    // players in the game follow each other.
    bool recordsOfPresentPlayersOnly;
    unsigned namedEpisodes;  // episodes 1..namedEpisodes are shown by name
    const BodyRule* body;    // null: the file holds no bodies the program knows
    // Writes are made only into formats whose edits an engine has been seen
    // to keep; others are shown read-only, saying why.
    const char* readOnlyBecause;
    // A check that the file's records read as records at these offsets
    // before anything is written (the reason when they do not); null where
    // the layout is fixed.
    Result<void> (*fits)(SaveFile& file, const Layout& layout, const Anchors& anchors);
    std::span<const Field> headerFields;
    std::span<const Field> playerFields;
    // Where the header's list of the WADs loaded begins; 0: none.
    int wadListAt = 0;
    // Or the WAD the map comes from, as the file names it elsewhere; null
    // when the format names none that way.
    std::optional<std::string> (*mapWad)(SaveFile& file) = nullptr;
    // Null: the thinkers are not walked (the check follows the records only).
    const ThinkerFormat* thinkers = nullptr;
    // With thinkers: the world before them and the ends after them.
    const CheckRules* check = nullptr;
    // A version of a family later than any this program knows: the family's
    // name. Only the header is certain; the player's values are shown as
    // unknown and nothing is written.
    const char* newerOf = nullptr;
    // The one game the format was written by (the releases before DOOM II
    // wrote only DOOM's); Unknown where it holds either.
    Game onlyGame = Game::Unknown;
    // The Boom family's map rules (generalized sector specials, thing
    // flags above the original five) decide what the intermission counts.
    bool boomMaps = false;
    // Detection's fallback for a file no format takes: it shows the bytes,
    // but there is no format to check or to list.
    bool standIn = false;
};

constexpr int PlayerStride = 276;

// Bids: a layout that knows the file exactly, one that takes a family of
// files, one that takes any file.
constexpr int ExactBid = 100;
constexpr int FamilyBid = 50;
constexpr int FallbackBid = 1;

// Every layout of a format, declared from the one list of them.
#define TALVIRON_LAYOUT(file, name) extern const Layout name;
#include "savegame/layouts.def"
#undef TALVIRON_LAYOUT

// Anything else: shown with the classic layout, never written. Detection's
// fallback, in no list (layout_classic.cpp).
extern const Layout UnknownLayout;

// Every layout in layouts.def, in its order, for detection.
std::span<const Layout* const> AllLayouts();

// The header of DOOM 1.9 and the classic releases.
std::span<const Field> VanillaHeaderFields();

// Null when the layout has no such field.
const Field* FindField(const Layout& layout, FieldId id);

// Where the record recordSlot places from the first begins, and where the
// first `records` records end.
std::int64_t RecordStart(const Layout& layout, const Anchors& anchors, int recordSlot);
std::int64_t RecordsEndOf(const Layout& layout, const Anchors& anchors, int records);

FieldId PresenceField(int player);

// A value of a player's record, not of the header.
bool IsPlayerField(FieldId id);

// Whether the layout shows the row of this field: it has the field, or, in
// a later version of a family, the field is a player's value it cannot vouch for.
bool ShowsField(const Layout& layout, FieldId id);

}  // namespace talviron
