/*
 * Describes the save's header as a constant table of fields and hands it out as a read-only view.
 * The rows leave no gaps: each offset is the one before plus its width, so 24 + 16 puts the skill
 * at 40, and the three bytes from 47 end the header at 50.
 */
#include "savegame/layout.hpp"

namespace talviron {
namespace {

using F = FieldId;

// The description is the 24 bytes the game's menu edits, the version text
// the 16 after it.
// clang-format off
constexpr Field VanillaHeader[] = {
    {.id = F::Description,    .scope = Scope::Header, .offset = 0,  .width = 24, .kind = FieldKind::Text},
    {.id = F::Version,        .scope = Scope::Header, .offset = 24, .width = 16, .kind = FieldKind::Text},
    {.id = F::Skill,          .scope = Scope::Header, .offset = 40, .width = 1,  .kind = FieldKind::Number},
    {.id = F::Episode,        .scope = Scope::Header, .offset = 41, .width = 1,  .kind = FieldKind::Number},
    {.id = F::Map,            .scope = Scope::Header, .offset = 42, .width = 1,  .kind = FieldKind::Number},
    {.id = F::Player1Present, .scope = Scope::Header, .offset = 43, .width = 1,  .kind = FieldKind::Flag},
    {.id = F::Player2Present, .scope = Scope::Header, .offset = 44, .width = 1,  .kind = FieldKind::Flag},
    {.id = F::Player3Present, .scope = Scope::Header, .offset = 45, .width = 1,  .kind = FieldKind::Flag},
    {.id = F::Player4Present, .scope = Scope::Header, .offset = 46, .width = 1,  .kind = FieldKind::Flag},
    {.id = F::LevelTime,      .scope = Scope::Header, .offset = 47, .width = 3,  .kind = FieldKind::High},
};
// clang-format on

}  // namespace

std::span<const Field> VanillaHeaderFields() {
    // The array has static storage, so the span stays valid after the return; its length follows
    // the table's rows.
    return VanillaHeader;
}

}  // namespace talviron
