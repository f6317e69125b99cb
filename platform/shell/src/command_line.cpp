/*
 * Splits a parameter text into arguments: spaces and tabs part them outside quotes, double quotes
 * group text and are themselves dropped, and backslashes are special only before a quote.
 */
#include "shell/shell_open.hpp"
#include "vb/ascii.hpp"

namespace shell {

std::vector<std::string> splitCommandLine(std::string_view line) {
    std::vector<std::string> args;
    size_t i = 0;
    for (;;) {
        while (i < line.size() && vb::ascii::isBlank(line[i])) ++i;
        if (i >= line.size()) return args;
        std::string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || !vb::ascii::isBlank(line[i]))) {
            const char c = line[i];
            if (c == '\\') {
                size_t backslashes = 0;
                while (i < line.size() && line[i] == '\\') {
                    ++backslashes;
                    ++i;
                }
                // Before a quote, each pair of backslashes gives one backslash, and an odd one
                // left over makes the quote literal: three backslashes and a quote give one
                // backslash and a quote, while two give one backslash and then turn quoting on or
                // off.
                if (i < line.size() && line[i] == '"') {
                    arg.append(backslashes / 2, '\\');
                    if (backslashes % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                    // With an even count the quote is handled as a quote below.
                } else {
                    arg.append(backslashes, '\\');
                }
                continue;
            }
            if (c == '"') {
                // Inside quotes, two quotes in a row give one literal quote, and quoting stays on.
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg += c;
            ++i;
        }
        args.push_back(std::move(arg));
    }
}

}  // namespace shell
