/*
 * Builds a command's --help text from its synopsis lines. After each embedded line break, the rest
 * of the line is indented.
 */
#include "cli/CliCommand.h"

#include <cstring>

namespace qir::cli {

std::string commandHelp(const Command& command) {
    std::string help;
    for (std::size_t i = 0; i < command.usage.size(); ++i) {
        const std::string prefix = std::string(i == 0 ? "usage: " : "       ") + "qirlog-cli ";
        const std::string line = command.usage[i];
        // A continuation starts under the first argument after the name.
        const std::size_t name = line.find(std::string(command.name) + ' ');
        // Example: both prefixes are 18 characters wide. In "[--dir DIR] index [--rebuild", "index
        // " is found at 12, so indent is 18 + 12 + 6 = 36, which puts the continuation under
        // "[--rebuild".
        const std::size_t indent =
            prefix.size() + (name == std::string::npos ? 0 : name + std::strlen(command.name) + 1);
        help += prefix;
        for (const char c : line) {
            help += c;
            if (c == '\n')
                help += std::string(indent, ' ');
        }
        help += '\n';
    }
    return help + command.help;
}

} // namespace qir::cli
