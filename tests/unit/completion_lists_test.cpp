// The bash completion script's field lists are the program's: every row's
// name, each in the list of the answers its editor takes.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "control/field_names.hpp"
#include "editing/field_editors.hpp"
#include "session/status_rows.hpp"

namespace talviron {
namespace {

// The words of NAME="..." in the script.
std::set<std::string> ScriptList(const std::string& script, const std::string& name) {
    std::size_t start = script.find("\n" + name + "=\"");
    if (start == std::string::npos) return {};
    start += name.size() + 3;
    std::istringstream words(script.substr(start, script.find('"', start) - start));
    std::set<std::string> list;
    for (std::string word; words >> word;) list.insert(word);
    return list;
}

TEST(CompletionLists, AreTheProgramsFieldsByTheirAnswers) {
    std::ifstream in(TALVIRON_COMPLETION);
    ASSERT_TRUE(in) << TALVIRON_COMPLETION;
    std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> yesNo, counts, skills;
    for (const StatusRow& row : AllStatusRows()) {
        if (PromptFor(row.editor).yesNo) {
            yesNo.insert(FieldName(row));
        } else if (row.editor == Editor::Skill) {
            skills.insert(FieldName(row));
        } else {
            counts.insert(FieldName(row));
        }
    }
    EXPECT_EQ(ScriptList(script, "_talviron_yes_no_fields"), yesNo);
    EXPECT_EQ(ScriptList(script, "_talviron_count_fields"), counts);
    EXPECT_EQ(ScriptList(script, "_talviron_skill_fields"), skills);
    EXPECT_FALSE(yesNo.empty());
    // The skill's answers, offered in the script, are the prompt's range.
    EXPECT_EQ(SkillPrompt.maximum, 4u);
    EXPECT_NE(script.find("echo \"0 1 2 3 4 MAX\""), std::string::npos);
}

}  // namespace
}  // namespace talviron
