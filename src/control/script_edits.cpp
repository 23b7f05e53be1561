/*
 * Carries out --set and --max in three stages: check, write, report. CheckSteps refuses bad
 * answers and PlanBodyMove settles any move before the first write. The steps are then applied in
 * request order and flushed, and the rows are read again to print what changed. Refusals leave by
 * ScriptError, while a failure after writing has begun is returned as an exit status.
 */
#include "control/script_edits.hpp"

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "control/body_edits.hpp"
#include "control/field_names.hpp"
#include "control/held_signals.hpp"
#include "control/program.hpp"
#include "control/scripting.hpp"
#include "editing/answers.hpp"
#include "editing/field_editors.hpp"
#include "editing/max_values.hpp"
#include "session/row_values.hpp"
#include "session/shown_names.hpp"

namespace talviron {
namespace {

std::string AnswerHint(const PromptKind& prompt) {
    if (prompt.yesNo) return "Y, yes, N or no";
    // A maximum of 200 gives "a number 0-200, or MAX"; one of 999 also offers hex digits.
    return "a number 0-" + std::to_string(prompt.maximum) +
           (prompt.maximum > 255 ? ", $ and hex digits, or MAX" : ", or MAX");
}

struct CheckedStep {
    const EditStep* step;
    // Stays null for --max and for body fields, which have no status row to write.
    const StatusRow* row = nullptr;
    Answer answer = Answer::Empty();
};

std::vector<CheckedStep> CheckSteps(const Session& session, const Request& request,
                                    std::ostream& err) {
    const Layout& layout = *session.save.layout;
    std::vector<CheckedStep> checked;
    for (const EditStep& step : request.steps) {
        CheckedStep c{&step};
        // Body fields are passed over here, because PlanBodyMove works from the whole request.
        if (!step.max && !IsBodyField(step.field)) {
            c.row = &NamedRow(step.field);
            if (!LayoutHasRow(layout, *c.row)) {
                throw ScriptError{"--set " + step.argument + ": the " + layout.name +
                                  " layout has no " + LabelOf(*c.row)};
            }
            const PromptKind& prompt = PromptFor(c.row->editor);
            c.answer = ReadAnswerFor(prompt, step.answer);
            if (c.answer.kind == Answer::Kind::NotUnderstood) {
                throw ScriptError{"--set " + step.argument + ": answer not understood (" +
                                  AnswerHint(prompt) + ")"};
            }
            if (c.answer.kind == Answer::Kind::OutOfRange) {
                throw ScriptError{"--set " + step.argument + ": " + LabelOf(*c.row) + " is " +
                                  RangeText(prompt) + "; nothing written"};
            }
            // Only a warning: the step is kept, but its kind is not Value, so the write loop skips
            // it.
            if (c.answer.kind == Answer::Kind::Empty) {
                err << "talviron: --set " << EscapedName(step.argument)
                    << ": an empty answer changes nothing\n";
            }
        }
        checked.push_back(c);
    }
    return checked;
}

// One text for each status row in table order, blank where the layout lacks the row, so that the
// lists from before and after match index by index.
std::vector<std::string> RowTexts(Session& session) {
    std::vector<std::string> texts;
    for (const StatusRow& row : AllStatusRows()) {
        texts.push_back(LayoutHasRow(*session.save.layout, row)
                            ? RowValueText(ReadRowValue(session, row))
                            : "");
    }
    return texts;
}

}  // namespace

int RunEdits(Session& session, const Request& request, int player, std::ostream& out,
             std::ostream& err) {
    std::vector<CheckedStep> steps = CheckSteps(session, request, err);
    // Must come before RowTexts, which reads the rows of the selected player.
    SelectPlayer(session, player);
    SaveFile& file = session.save.file;
    const std::vector<std::string> before = RowTexts(session);
    // A failed read here would give false old values, so it ends the run while the file is still
    // untouched.
    if (auto failure = file.TakeFailure()) throw ScriptError{*failure + " (nothing written)"};
    if (session.save.readOnly) {
        throw ScriptError{session.fileName + ": " + *session.save.readOnly + " Nothing written."};
    }

    // Checked, and the start found, before anything is written.
    std::string startUsed;
    std::optional<BodyMove> move = PlanBodyMove(session, request, err, startUsed);
    // Taken now because the old position can no longer be read once MoveBody has run.
    const std::string positionBefore = move ? PositionText(session) : "";

    std::set<int> named;  // rows to report even when they keep their value
    bool bodyMissing = false;
    {
        // The block keeps held alive until the flush is done, so the writes and the flush all fall
        // within its life.
        HeldSignals held;
        // Later steps win: --max followed by --set of one field leaves the value that was set.
        for (const CheckedStep& c : steps) {
            if (c.step->max) {
                MaxValues(session);
            } else if (c.row != nullptr && c.answer.kind == Answer::Kind::Value) {
                ApplyAnswer(session, *c.row, c.answer.value);
                named.insert(c.row->row);
            }
        }
        bodyMissing = move && MoveBody(session.save, session.current, *move) == MoveResult::NoBody;
        // A failed flush is kept as the file's failure, which ends the run.
        static_cast<void>(file.Flush());
    }
    if (bodyMissing) {
        err << "talviron: the player's body was not found: its position is not written\n";
    }
    // Read back rather than taken from the answers, so a row changed by another row's edit is
    // reported too.
    const std::vector<std::string> after = RowTexts(session);
    auto rows = AllStatusRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Setting 100 where 100 already stands prints "100 -> 100", which shows that the step was
        // carried out.
        if (before[i] != after[i] || named.contains(rows[i].row)) {
            out << LabelOf(rows[i]) << ": " << before[i] << " -> " << after[i] << '\n';
        }
    }
    if (move) {
        out << "Position: " << positionBefore << " -> " << PositionText(session);
        if (!startUsed.empty()) out << ": " << EscapedName(startUsed);
        out << '\n';
    }
    if (session.notice) err << "talviron: " << EscapedName(*session.notice) << '\n';
    // Taken last, so that it also covers the reads made for the report.
    if (auto failure = file.TakeFailure()) {
        err << "talviron: " << EscapedName(*failure) << '\n';
        return exit_status::CannotOpen;
    }
    return exit_status::Normal;
}

}  // namespace talviron
