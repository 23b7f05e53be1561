#pragma once

#include <string>

#include "session/status_rows.hpp"

namespace talviron {

// A row's label without its padding and colon ("Light Amp Visor").
std::string LabelOf(const StatusRow& row);

// A row's name on the command line and in JSON: its label in lower case,
// words joined by hyphens ("light-amp-visor").
std::string FieldName(const StatusRow& row);

// The row named on the command line: its whole name, or the first words of
// exactly one name ("bfg" for bfg-9000), in any letter case. Throws
// ScriptError naming the fields, or the rows the name could be.
const StatusRow& NamedRow(const std::string& given);

}  // namespace talviron
