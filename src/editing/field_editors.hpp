#pragma once

#include <cstdint>

#include "editing/answers.hpp"
#include "screen/console.hpp"
#include "session/session.hpp"
#include "session/status_rows.hpp"

namespace talviron {

constexpr int HelpRow = 48;
constexpr int PromptColumn = 21;

// Space in the field menu: prompts on the row, reads the answer, writes it
// into the savegame, then redraws the status screen and the help line.
void EditField(Console& console, Session& session, int row);

// The field menu's help line on row 48.
void DrawHelpLine(Console& console);
// The same row while an answer is typed: what Enter and Escape do.
void DrawAnswerHelpLine(Console& console);

// The prompt of a row's editor, which also decides how its answer is read.
const PromptKind& PromptFor(Editor editor);

// Writes an understood answer into the row's field as its editor does (the
// ammunition maximum raised to the count when below it, one cheat bit of the field as it is in the
// file now); the command-line edits share it.
void ApplyAnswer(Session& session, const StatusRow& row, std::uint32_t value);

}  // namespace talviron
