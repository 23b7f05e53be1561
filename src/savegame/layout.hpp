#pragma once

// A savegame layout: where each value lives, as data. Each layout is one file
// (layout_<name>.cpp) holding its detection and its field table; detect.cpp
// asks them all.

#include <cstdint>
#include <span>
#include <string_view>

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

// What a field's bytes mean. Its width (the bytes read and written) decides
// the rest: a number of three bytes leaves its slot's fourth byte alone.
enum class FieldKind : std::uint8_t {
    Text,    // bytes up to a zero byte
    Number,  // little-endian, unsigned
    Flag,    // set when nonzero; written as 1 or 0
    Power,   // a timer, running while any of its bytes is nonzero
    Bits,    // flag bits
};

struct Field {
    FieldId id;
    Scope scope;
    int offset;  // header: absolute; player: within the first player's record
    int width;   // bytes read and written; 0 for a text
    FieldKind kind;
};

struct Layout {
    const char* name;
    // How sure the layout is that a file with this version text (up to its
    // zero byte) is one of its own: the highest bid wins.
    int (*bid)(std::string_view version);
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
constexpr int MaxPlayers = 4;

// Bids: a layout that knows the version exactly, one that takes any file.
constexpr int ExactBid = 100;
constexpr int FallbackBid = 1;

// DOOM up to 1.2.
extern const Layout ClassicLayout;
// DOOM 1.9 and the releases and source ports that keep its format.
extern const Layout Doom19Layout;

// Every layout the program knows, for detection.
std::span<const Layout* const> AllLayouts();

// The header's fields, the same in every layout.
std::span<const Field> HeaderFields();

// Null when the layout has no such field.
const Field* FindField(const Layout& layout, FieldId id);

FieldId PresenceField(int player);

}  // namespace talviron
