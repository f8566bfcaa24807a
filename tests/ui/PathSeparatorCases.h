#pragma once

#include <string>
#include <vector>

// The folder typed into the configuration dialog and the field after a
// connection test: the rule is checked on all of them, and the dialog
// against the server on a few.
namespace qir::test {

struct PathCase {
    const char* name;
    const char* typed;
    const char* field; // the field after a test
};

inline const std::vector<PathCase> kPathSeparatorCases = {
    {"WindowsFolder", "C:\\Dados", "C:\\Dados\\"},
    {"SlashFolder", "/opt/dados", "/opt/dados/"},
    {"NoSeparatorGetsBackslash", "dados", "dados\\"},
    {"EndsInBackslash", "C:\\Dados\\", "C:\\Dados\\"},
    {"EndsInSlash", "/opt/dados/", "/opt/dados/"},
    // The first separator found from the left decides.
    {"MixedFirstIsBackslash", "C:\\Dados/log", "C:\\Dados/log\\"},
    {"MixedFirstIsSlash", "/opt\\dados", "/opt\\dados/"},
    {"Empty", "", "\\"},
    // Trailing blanks stay in front of the appended separator...
    {"TrailingBlanksKept", "/opt/dados  ", "/opt/dados  /"},
    // ...and a separator before them counts as the last character.
    {"SeparatorBeforeBlanks", "C:\\Dados\\ ", "C:\\Dados\\ "},
    {"OnlyBlanks", "  ", "  \\"},
};

// The cases named, in that order.
inline std::vector<PathCase> pathSeparatorCases(const std::vector<std::string>& names) {
    std::vector<PathCase> chosen;
    for (const std::string& name : names)
        for (const PathCase& c : kPathSeparatorCases)
            if (name == c.name)
                chosen.push_back(c);
    return chosen;
}

} // namespace qir::test
