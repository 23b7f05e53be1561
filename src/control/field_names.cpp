/*
 * Derives the names of fields from the labels of the status rows, so that a row needs no second
 * name in the table. NamedRow goes the other way by comparing what was typed with the FieldName of
 * each row.
 */
#include "control/field_names.hpp"

#include <cctype>
#include <string_view>
#include <vector>

#include "control/scripting.hpp"

namespace talviron {
namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

}  // namespace

std::string LabelOf(const StatusRow& row) {
    std::string_view label = row.label;
    while (!label.empty() && (label.back() == ' ' || label.back() == ':')) label.remove_suffix(1);
    while (!label.empty() && label.front() == ' ') label.remove_prefix(1);
    return std::string(label);
}

std::string FieldName(const StatusRow& row) {
    std::string name;
    for (char c : Lower(LabelOf(row))) {
        if (c != ' ') {
            // A run of spaces becomes one hyphen: "BFG  9000:" gives "bfg-9000".
            name.push_back(c);
        } else if (!name.empty() && name.back() != '-') {
            name.push_back('-');
        }
    }
    return name;
}

const StatusRow& NamedRow(const std::string& given) {
    std::string name = Lower(given);
    // One spelling in every output; the other is understood too.
    if (name == "armour") name = "armor";
    std::vector<const StatusRow*> matches;
    for (const StatusRow& row : AllStatusRows()) {
        std::string full = FieldName(row);
        // A whole name wins at once, even if longer names begin with it. The hyphen below keeps
        // matches to whole words: "bfg" finds "bfg-9000", "bf" does not.
        if (full == name) return row;
        if (full.starts_with(name + "-")) matches.push_back(&row);
    }
    if (matches.size() == 1) return *matches.front();
    std::string message;
    if (matches.empty()) {
        message = "no field named \"" + given + "\"; the fields are:";
        for (const StatusRow& row : AllStatusRows()) message += " " + FieldName(row);
    } else {
        message = "\"" + given + "\" could be ";
        for (std::size_t i = 0; i < matches.size(); ++i) {
            message += (i == 0                    ? ""
                        : i + 1 == matches.size() ? " or "
                                                  : ", ") +
                       FieldName(*matches[i]);
        }
    }
    throw ScriptError{message};
}

}  // namespace talviron
