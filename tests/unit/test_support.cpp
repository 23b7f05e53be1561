/*
 * Builds the byte images, save files and key scripts that tests feed to the program. Images start
 * from zeros or a pattern, get the classic version text at 24, and then have chosen bytes laid
 * over them. Key scripts are worked out from the classic layout's menu stops, so they suit only
 * saves read with that layout.
 */
#include "test_support.hpp"

#include <algorithm>
#include <stdexcept>

#include "editing/field_menu.hpp"
#include "savegame/layout.hpp"

namespace talviron::unit {

Image MakeImage(std::size_t size, const std::vector<Bytes>& set) {
    Image image(size, 0);
    if (size >= ClassicVersion.size() + 24) {
        std::copy(ClassicVersion.begin(), ClassicVersion.end(), image.begin() + 24);
    }
    // Applied after the version text, so a set with bytes at 24 replaces it, and a later entry
    // wins where two overlap.
    for (const Bytes& bytes : set) SetBytes(image, bytes);
    return image;
}

void SetBytes(Image& image, const Bytes& bytes) {
    support::PutBytes(image, bytes.at, bytes.values);
}

// Needs at least 36 bytes: the 11-character version text fills 24 to 34 and its zero goes at 35,
// with no size check.
Image PatternImage(std::size_t size) {
    Image image(size);
    for (std::size_t i = 0; i < size; ++i) image[i] = static_cast<std::uint8_t>(i * 37 + 11);
    SetBytes(image, {0, {'p', 'a', 't', 't', 'e', 'r', 'n', 0}});
    std::copy(ClassicVersion.begin(), ClassicVersion.end(), image.begin() + 24);
    image[24 + ClassicVersion.size()] = 0;
    // As in a real save, the slot of each three-byte number and timer has a
    // fourth byte of 0, so that an edit covers the three bytes alone.
    for (int record = 0; record < MaxPlayers; ++record) {
        for (const Field& field : ClassicLayout.playerFields) {
            // Bits fields keep their patterned fourth byte, so a write that strays into it still
            // shows.
            if (field.width != 3 || field.kind == FieldKind::Bits) continue;
            std::size_t fourth = static_cast<std::size_t>(50 + record * ClassicLayout.playerStride +
                                                          field.offset + 3);
            if (fourth < image.size()) image[fourth] = 0;
        }
    }
    return image;
}

std::string MakeSave(const support::TempDir& dir, const std::string& name, std::size_t size,
                     const std::vector<Bytes>& set) {
    std::string path = dir.File(name);
    support::WriteFile(path, MakeImage(size, set));
    return path;
}

std::vector<Bytes> MaxWrites(int d) {
    std::vector<Bytes> writes = {
        {82 + d, {199, 0, 0}},
        {86 + d, {200, 0, 0}},
        {98 + d, {1, 0, 0}},            // berserk, counted up from 1 by the game
        {102 + d, {0xFF, 0xFF, 0xFF}},  // partial invisibility, as a yes answer gives it
        {110 + d, {1}},                 // computer map
    };
    for (int key = 118; key <= 138; key += 4) writes.push_back({key + d, {1}});
    for (int weapon = 174; weapon <= 198; weapon += 4) writes.push_back({weapon + d, {1}});
    // Eight slots: the four ammunition counts at 202 to 214, then their maximums at 218 to 230.
    for (int ammo = 202; ammo <= 230; ammo += 4) writes.push_back({ammo + d, {0xFF, 0xFF, 0xFF}});
    return writes;
}

std::string DownsTo(int row) {
    std::vector<int> stops = MenuStops(ClassicLayout);
    auto found = std::find(stops.begin(), stops.end(), row);
    // Throwing here stops a script for a row without a stop from running past the last one.
    if (found == stops.end())
        throw std::invalid_argument("no menu stop at row " + std::to_string(row));
    std::string keys;
    // One key for each stop before the row, so the first stop gives an empty string.
    for (auto i = stops.begin(); i != found; ++i) keys += "{Down}";
    return keys;
}

std::string EditKeys(int row, const std::string& answer) {
    return "C" + DownsTo(row) + " " + answer + "\n{Esc}";
}

}  // namespace talviron::unit
