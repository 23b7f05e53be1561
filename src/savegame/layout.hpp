#pragma once

#include <cstdint>
#include <span>

namespace talviron {

// Every value the program shows or changes, whatever the savegame layout.
enum class FieldId : std::uint8_t {
    Description,
    Version,
    Skill,
    Episode,
    Map,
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
};

enum class Scope : std::uint8_t { Header, Player };

// How the bytes of a field are read and written.
enum class FieldKind : std::uint8_t {
    Text,        // bytes up to a zero byte
    Byte,        // one byte, shown as a number
    Flag,        // one byte, set when nonzero; written as 1 or 0
    Count24,     // three bytes little-endian; the slot's fourth byte is never touched
    TimedPower,  // shown by its first byte, written as three bytes
    Bits24,      // three bytes of flag bits
};

struct Field {
    FieldId id;
    Scope scope;
    int offset;  // header: absolute; player: within the first player's record
    int width;   // bytes a write covers
    FieldKind kind;
};

struct Layout {
    const char* name;
    int recordsStart;  // where the first player's record begins
    int playerStride;
    // In the later releases an absent player has no record: the records of the
    // players in the game follow each other.
    bool recordsOfPresentPlayersOnly;
    unsigned namedEpisodes;  // episodes 1..namedEpisodes are shown by name
    // The file also holds each player's body (the map object the player
    // moves), whose health the game uses apart from the record's.
    bool hasBodies;
    std::span<const Field> playerFields;
};

constexpr int PlayerStride = 276;
constexpr int DescriptionOffset = 0;
constexpr int VersionOffset = 24;
constexpr int SkillOffset = 40;
constexpr int EpisodeOffset = 41;
constexpr int MapOffset = 42;
constexpr int PresenceOffset = 43;
constexpr int MaxPlayers = 4;

// DOOM up to 1.2.
extern const Layout ClassicLayout;
// DOOM 1.9 and the releases and source ports that keep its format.
extern const Layout Doom19Layout;

// The layout the version text (a C string) selects.
const Layout& LayoutForVersion(const char* version);

// True when the version text has the form every release writes:
// "version " followed by three digits.
bool IsKnownVersionForm(const char* version);

// The header's fields, the same in every layout.
std::span<const Field> HeaderFields();

// Null when the layout has no such field.
const Field* FindField(const Layout& layout, FieldId id);

FieldId PresenceField(int player);

}  // namespace talviron
