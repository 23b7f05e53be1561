#include "savegame/save_check.hpp"

#include <algorithm>
#include <array>
#include <deque>
#include <string_view>

#include "savegame/player_body.hpp"
#include "savegame/thinker_walk.hpp"
#include "savegame/vanilla_body.hpp"

namespace talviron {
namespace {

using Bytes = std::span<const std::uint8_t>;
// Per player, the map objects naming them in file order: the last is the body.
using Objects = std::array<std::vector<std::int64_t>, MaxPlayers>;

constexpr std::string_view CrispyTrailerStart = "crispy-doom ";
constexpr std::string_view WoofSnapshot{"WOOF_SNAPSHOT\0", 14};
constexpr std::int64_t WoofSnapshotBytes = 320 * 200;
constexpr std::int64_t WoofAfterMarker = 4 + 8 + 4;
constexpr std::uint8_t PortEndMarker = 0xe6;
constexpr BodyRule VanillaRule = VanillaBody(nullptr);

struct Ammo {
    const char* name;
    FieldId count;
    FieldId max;
    std::int64_t normal;
};
constexpr Ammo AllAmmo[] = {
    {"bullets", FieldId::Bullets, FieldId::BulletsMax, 200},
    {"shells", FieldId::Shells, FieldId::ShellsMax, 50},
    {"cells", FieldId::Cells, FieldId::CellsMax, 300},
    {"rockets", FieldId::Rockets, FieldId::RocketsMax, 50},
};

std::int32_t I32(Bytes b, std::int64_t at) {
    auto i = static_cast<std::size_t>(at);
    return static_cast<std::int32_t>(b[i] | b[i + 1] << 8 | b[i + 2] << 16 |
                                     std::uint32_t{b[i + 3]} << 24);
}

std::string Hex(unsigned value) {
    constexpr char Digits[] = "0123456789abcdef";
    return std::string("0x") + Digits[(value >> 4) & 15] + Digits[value & 15];
}

class Checker {
  public:
    Checker(Savegame& save, Bytes bytes) : save_(save), b_(bytes), size_(Size(bytes)) {}

    SaveCheck Run() {
        const Layout& layout = *save_.layout;
        recordsEnd_ = RecordsEnd(save_);
        if (recordsEnd_ > size_) {
            Add(size_, "past-end",
                "the players' records end at " + std::to_string(recordsEnd_) +
                    ", past the end of the file (" + std::to_string(size_) + " bytes)");
            result_.coverage = "header";
            return Done();
        }
        if (&layout == &Doom19Layout || &layout == &CrispyLayout) {
            result_.coverage =
                "header, records, world size, thinkers, specials, end marker, trailer";
            Vanilla(&layout == &CrispyLayout);
        } else if (&layout == &WoofLayout) {
            result_.coverage = "header, records, thinkers, specials, end marker, trailer, bodies";
            Woof();
        } else if (layout.thinkers != nullptr && layout.body != nullptr) {
            result_.coverage = "header, records, thinkers, specials, end marker, bodies";
            Dsda();
        } else {
            NotWalked();
        }
        Players();
        return Done();
    }

  private:
    static std::int64_t Size(Bytes b) { return static_cast<std::int64_t>(b.size()); }

    // A record that would start past the end is reported at the end.
    void Add(std::int64_t offset, const char* kind, std::string message) {
        result_.problems.push_back({std::min(offset, size_), kind, std::move(message)});
    }

    SaveCheck Done() {
        std::stable_sort(
            result_.problems.begin(), result_.problems.end(),
            [](const CheckProblem& a, const CheckProblem& c) { return a.offset < c.offset; });
        return std::move(result_);
    }

    void Vanilla(bool crispy) {
        ThinkerWalk walk = WalkVanillaThinkers(b_, recordsEnd_);
        if (walk.broken) Add(walk.broken->offset, walk.broken->kind.c_str(), walk.broken->message);
        if (walk.marker) {
            for (std::int64_t m : walk.mobjs) {
                if (std::uint32_t p = MobjPlayer(b_, m, VanillaRule); p != 0)
                    objects_[p - 1].push_back(m);
            }
            objectsKnown_ = true;
            Trailer(*walk.marker, crispy);
        } else {
            ScanObjects(size_);
        }
        // The original game and Chocolate Doom count the bytes up to the
        // marker; Crispy Doom keeps no such limit.
        std::int64_t gameBytes = walk.marker ? *walk.marker + 1 : size_;
        if (!crispy && gameBytes > VanillaSaveBuffer) {
            Add(VanillaSaveBuffer, "buffer-limit",
                "the game is " + std::to_string(gameBytes) +
                    " bytes, more than the original game's save buffer of 180224 (0x2c000): "
                    "DOOM and Chocolate Doom (with its default vanilla_savegame_limit 1) stop "
                    "with \"Savegame buffer overrun\" when saving a game this large, so it "
                    "can no longer be saved there");
        }
    }

    void Trailer(std::int64_t marker, bool crispy) {
        std::int64_t after = marker + 1;
        if (after == size_) {
            if (crispy) Add(after, "left-over", "no Crispy Doom trailer after the end marker");
            return;
        }
        std::string_view rest(reinterpret_cast<const char*>(b_.data()) + after,
                              static_cast<std::size_t>(size_ - after));
        if (crispy && rest.starts_with(CrispyTrailerStart)) {
            // Lines of text, the last one ended.
            auto bad = std::find_if(rest.begin(), rest.end(), [](char c) {
                return c != '\n' && (static_cast<unsigned char>(c) < 0x20 ||
                                     static_cast<unsigned char>(c) >= 0x7f);
            });
            if (bad == rest.end() && rest.back() == '\n') return;
            std::int64_t at = after + (bad - rest.begin());
            Add(at, "left-over",
                std::to_string(size_ - at) + " bytes at " + std::to_string(at) +
                    " that are not text of Crispy Doom's trailer");
            return;
        }
        Add(after, "left-over",
            std::to_string(size_ - after) + " bytes after the end marker at " +
                std::to_string(marker) + " that no known trailer explains");
    }

    void Woof() {
        auto found = save_.layout->body->endMarker(save_.file, size_);
        Walk(found.value_or(size_));
        if (found) return;
        std::string_view all(reinterpret_cast<const char*>(b_.data()), b_.size());
        std::size_t name = all.rfind(WoofSnapshot);
        if (name == std::string_view::npos || static_cast<std::int64_t>(name) <= WoofAfterMarker) {
            Add(size_ - 1, "end-marker",
                "no end marker: the last byte is " + Hex(b_.back()) +
                    ", not 0xe6, and no Woof! snapshot follows one");
            return;
        }
        auto at = static_cast<std::int64_t>(name);
        std::int64_t snapshotEnd =
            at + static_cast<std::int64_t>(WoofSnapshot.size()) + WoofSnapshotBytes;
        std::int64_t marker = at - WoofAfterMarker - 1;
        if (b_[static_cast<std::size_t>(marker)] != PortEndMarker) {
            Add(marker, "end-marker",
                "no end marker 0xe6 at " + std::to_string(marker) + ", before the snapshot at " +
                    std::to_string(at));
        }
        if (snapshotEnd > size_) {
            Add(at, "past-end",
                "Woof!'s snapshot at " + std::to_string(at) + " runs past the end of the file (" +
                    std::to_string(size_) + " bytes)");
        } else if (snapshotEnd < size_) {
            Add(snapshotEnd, "left-over",
                std::to_string(size_ - snapshotEnd) + " bytes after Woof!'s snapshot, from " +
                    std::to_string(snapshotEnd) + ", that no known trailer explains");
        }
    }

    // A format whose thinkers are not known: said, so that no one takes
    // the lack of problems for a walk to the end.
    void NotWalked() {
        const Layout& layout = *save_.layout;
        if (layout.playerFields.empty()) {
            result_.coverage = "header";
            Add(save_.anchors.recordsStart, "not-walked",
                "not checked past the header: " +
                    save_.readOnly.value_or(std::string("the records of ") + layout.name +
                                            " saves are not known"));
            return;
        }
        result_.coverage = "header, records";
        Add(recordsEnd_, "not-walked",
            std::string("not checked past the players' records: the thinkers of ") + layout.name +
                " saves are not walked");
    }

    void Dsda() {
        bool marked = !b_.empty() && b_.back() == PortEndMarker;
        if (!marked) {
            Add(size_ - 1, "end-marker",
                "no end marker: the last byte is " + Hex(b_.empty() ? 0 : b_.back()) +
                    ", not 0xe6");
        }
        Walk(marked ? size_ - 1 : size_);
    }

    // The port's thinkers up to `end`; the bodies and dolls from its map
    // objects, or, when the walk stops short, from the body rule's scan.
    void Walk(std::int64_t end) {
        const BodyRule& rule = *save_.layout->body;
        ThinkerWalk walk = WalkThinkers(b_, recordsEnd_, end, rule, *save_.layout->thinkers);
        if (walk.broken) Add(walk.broken->offset, walk.broken->kind.c_str(), walk.broken->message);
        if (!walk.listEnd) {
            ScanObjects(end);
            return;
        }
        for (std::int64_t m : walk.mobjs) {
            if (std::uint32_t p = MobjPlayer(b_, m, rule); p != 0) objects_[p - 1].push_back(m);
        }
        objectsKnown_ = true;
    }

    // The body rule's scan, repeated below each object found for the ones
    // before it.
    void ScanObjects(std::int64_t to) {
        const BodyRule* rule = save_.layout->body;
        if (rule == nullptr) return;
        objectsKnown_ = true;
        for (int p = 0; p < MaxPlayers; ++p) {
            std::deque<std::int64_t> found;
            for (std::int64_t end = to;;) {
                PlayerObjects o = FindPlayerObjects(b_, 0, *rule, recordsEnd_, end);
                auto last = o.body[static_cast<std::size_t>(p)];
                if (!last) break;
                found.push_front(*last);
                if (o.count[static_cast<std::size_t>(p)] == 1) break;
                end = *last;
            }
            objects_[static_cast<std::size_t>(p)].assign(found.begin(), found.end());
        }
    }

    std::optional<std::int64_t> Value(FieldId id, PlayerRef player, std::int64_t* at = nullptr) {
        auto address = AddressOf(save_, id, player);
        if (!address) return std::nullopt;
        NumberRead read = ReadField(save_.file, *address);
        if (!read.ok) return std::nullopt;
        if (at != nullptr) *at = address->position;
        return read.value;
    }

    void Players() {
        Presence presence = ReadPresence(save_);
        for (int p = 0; p < MaxPlayers; ++p) {
            if (!presence[static_cast<std::size_t>(p)]) continue;
            PlayerRef ref = PlayerAt(save_, p);
            Record(ref, "player " + std::to_string(p + 1));
            Body(ref, "player " + std::to_string(p + 1));
        }
    }

    void Record(PlayerRef ref, const std::string& who) {
        std::int64_t at = 0, typeAt = 0;
        if (auto ready = Value(FieldId::ReadyWeapon, ref, &at);
            ready && (*ready < 0 || *ready > 8)) {
            Add(at, "records",
                who + "'s ready weapon is " + std::to_string(*ready) + " (at " +
                    std::to_string(at) + "), not one of the game's nine");
        }
        if (auto fist = Value(FieldId::Fist, ref, &at); fist && *fist == 0) {
            Add(at, "records",
                who + " does not own the fist (at " + std::to_string(at) +
                    "), which the game always gives");
        }
        auto armour = Value(FieldId::Armor, ref, &at);
        auto type = Value(FieldId::ArmorType, ref, &typeAt);
        if (armour && type && *armour > 0 && *type == 0) {
            Add(typeAt, "armor-type",
                who + " has " + std::to_string(*armour) + " armor points (at " +
                    std::to_string(at) + ") but no armor type (0 at " + std::to_string(typeAt) +
                    "): the game takes no damage off without a type");
        }
        for (const Ammo& ammo : AllAmmo) {
            std::int64_t countAt = 0, maxAt = 0;
            auto count = Value(ammo.count, ref, &countAt);
            auto max = Value(ammo.max, ref, &maxAt);
            if (count && max && *count > *max) {
                Add(countAt, "ammo-above-max",
                    who + "'s " + ammo.name + " are " + std::to_string(*count) + " (at " +
                        std::to_string(countAt) + "), above their maximum " + std::to_string(*max) +
                        " (at " + std::to_string(maxAt) + ")");
            }
            if (max && *max < ammo.normal) {
                Add(maxAt, "max-below-normal",
                    who + "'s maximum of " + ammo.name + " is " + std::to_string(*max) + " (at " +
                        std::to_string(maxAt) + "), below the normal " +
                        std::to_string(ammo.normal));
            }
        }
    }

    void Body(PlayerRef ref, const std::string& who) {
        const BodyRule* rule = save_.layout->body;
        if (rule == nullptr || !objectsKnown_) return;
        const std::vector<std::int64_t>& named = objects_[static_cast<std::size_t>(ref.index)];
        if (named.empty()) {
            auto flag = AddressOf(save_, PresenceField(ref.index));
            std::int64_t at = flag ? flag->position : recordsEnd_;
            Add(at, "no-body",
                who + " is marked present (at " + std::to_string(at) +
                    ") but no map object after the records (from " + std::to_string(recordsEnd_) +
                    ") is their body");
            return;
        }
        std::int64_t body = named.back();
        if (named.size() > 1) {
            std::string list;
            for (std::int64_t m : named) list += (list.empty() ? "" : ", ") + std::to_string(m);
            Add(named.front(), "voodoo-doll",
                std::to_string(named.size()) + " map objects name " + who + " (at " + list +
                    "): the last, at " + std::to_string(body) +
                    ", is the body; the others are voodoo dolls");
        }
        std::int64_t healthAt = body + rule->health;
        std::int64_t recordAt = 0;
        auto record = Value(FieldId::Health, ref, &recordAt);
        // A dead player: the game clamps the record's health at 0 and
        // leaves the body's below it (P_DamageMobj), so that pair is sound.
        bool dead = record && *record == 0 && healthAt + 4 <= size_ && I32(b_, healthAt) < 0;
        if (record && healthAt + 4 <= size_ && I32(b_, healthAt) != *record && !dead) {
            Add(healthAt, "health-apart",
                who + "'s health is " + std::to_string(*record) + " in the record (at " +
                    std::to_string(recordAt) + ") but " + std::to_string(I32(b_, healthAt)) +
                    " in the body (at " + std::to_string(healthAt) + ")");
        }
    }

    Savegame& save_;
    Bytes b_;
    std::int64_t size_;
    std::int64_t recordsEnd_ = 0;
    Objects objects_;
    bool objectsKnown_ = false;
    SaveCheck result_;
};

}  // namespace

SaveCheck CheckSave(Savegame& save) {
    SaveCheck result;
    auto size = save.file.Size();
    if (!size) {
        result.problems.push_back({0, "unreadable", "the file cannot be read"});
        return result;
    }
    if (save.layout == &UnknownLayout) {
        // The version text's place, or the end of a file too short to hold it.
        result.problems.push_back(
            {std::min<std::int64_t>(24, *size), "unknown-format",
             save.readOnly.value_or("not a savegame of a format this program knows")});
        return result;
    }
    // The walk holds the file whole: one far larger than any savegame (the
    // largest maps' thinkers are a few megabytes) is not read, so a disc
    // image or a sparse file costs no more memory than a save.
    if (*size > LargestWalkedSave) {
        result.coverage = "header";
        result.problems.push_back(
            {LargestWalkedSave, "too-large",
             "the file is " + std::to_string(*size) + " bytes, far larger than any savegame (" +
                 std::to_string(LargestWalkedSave) + " bytes at most are walked): not walked"});
        return result;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(*size));
    std::size_t got = 0;
    if (!save.file.Read(0, bytes, &got) || got != bytes.size()) {
        result.problems.push_back({0, "unreadable", "the file cannot be read"});
        return result;
    }
    return Checker(save, bytes).Run();
}

}  // namespace talviron
