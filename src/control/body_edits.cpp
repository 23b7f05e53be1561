/*
 * Gathers the body steps of a request into one BodyMove for the current player, and puts the
 * body's position into words. IsBodyField picks the steps, in lower case like the answers.
 * PlanBodyMove hands the move to its caller, and a step it cannot use ends the plan with a
 * ScriptError, so no half-filled move gets out.
 */
#include "control/body_edits.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <ostream>

#include "control/scripting.hpp"
#include "savegame/player_start.hpp"
#include "savegame/wad_search.hpp"
#include "session/row_values.hpp"

namespace talviron {
namespace {

std::string Lower(std::string text) {
    // The cast comes first because tolower is undefined for the negative values a plain char can
    // hold.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

bool IsBodyField(const std::string& field) {
    std::string name = Lower(field);
    return name == "x" || name == "y" || name == "z" || name == "angle" || name == "position";
}

std::optional<BodyMove> PlanBodyMove(Session& session, const Request& request, std::ostream& err,
                                     std::string& startUsed) {
    std::optional<BodyMove> move;
    for (const EditStep& step : request.steps) {
        if (step.max || !IsBodyField(step.field)) continue;
        if (session.save.layout->body == nullptr) {
            throw ScriptError{"--set " + step.argument + ": the " + session.save.layout->name +
                              " layout has no bodies the program knows"};
        }
        // Made at the first body step, so a request without one returns null and skips the body
        // lookup after the loop.
        if (!move) move = BodyMove{};
        std::string name = Lower(step.field);
        if (name == "position") {
            if (Lower(step.answer) != "start") {
                throw ScriptError{"--set " + step.argument + ": answer not understood (start)"};
            }
            auto wads = ChooseWads(session.save, session.fileName, request.wads);
            if (!wads) throw ScriptError{"--set " + step.argument + ": " + wads.Reason()};
            Game game = KnowGame(session.save, session.fileName, request.wads).game;
            auto start = FindStart(session.save, session.current, wads->paths, game);
            if (!start) throw ScriptError{"--set " + step.argument + ": " + start.Reason()};
            if (!start->note.empty()) {
                err << "talviron: " << start->map << ": " << start->note << '\n';
            }
            startUsed =
                "the start of " + start->map + " in " + start->wad + " (" + wads->from + ")";
            // Replaces the whole move: x=5 before position=start is lost, while x=5 after it
            // changes only x and keeps the rest of the start.
            move = start->move;
        } else if (name == "angle") {
            move->angle = ParseDegrees(step.answer);
            if (!move->angle) {
                throw ScriptError{"--set " + step.argument +
                                  ": answer not understood (degrees 0 to 360, e.g. 90 or 22.5)"};
            }
        } else {
            // Only x, y and z get this far, so the choice below takes z as its last case; a name
            // added to IsBodyField alone would be stored as z.
            auto units = ParseMapUnits(step.answer);
            if (!units) {
                throw ScriptError{"--set " + step.argument +
                                  ": answer not understood (map units -32768 to 32767.99998, "
                                  "e.g. -192 or 40.5)"};
            }
            (name == "x" ? move->x : name == "y" ? move->y : move->z) = units;
        }
    }
    // Looked up after the loop, so a bad answer is reported ahead of a missing body.
    if (move && !BodyAddress(session.save, session.current)) {
        throw ScriptError{"the player's body was not found: nothing written"};
    }
    return move;
}

std::string PositionText(Session& session) {
    auto at = ReadBodyPosition(session.save, session.current);
    if (!at) return "?";
    return "x " + MapUnitsText(at->x) + ", y " + MapUnitsText(at->y) + ", z " +
           MapUnitsText(at->z) + ", angle " + DegreesText(at->angle);
}

}  // namespace talviron
