#pragma once
// How findings name things: each staged contact file by its shape ("{long name}"), a staged
// UID as its contact's ("{long name}'s UID"), a UID made during a run as "{new UID}", a
// temporary with its unique part left out (".{replaced}.tmp-*", or ".{replaced}.tmp-*-*" with a
// swap record), the address book's folder as
// "book". So one step of two trials, or one fault met at many steps, reads the same, and
// findings group by what broke rather than by random names.

#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "system_call_hook.hpp"

namespace sweep {

class Labels {
public:
    explicit Labels(std::filesystem::path book) : book_(std::move(book)) {}

    // From now on `text` (a file name, a UID) reads as `label`. Longer texts are replaced first.
    void add(std::string text, std::string label);

    // From now on whatever matches `pattern` (an ECMAScript regular expression) reads as
    // `replacement`: names that differ from trial to trial.
    void addPattern(const std::string& pattern, std::string replacement);

    // `text` with every known name replaced, temporaries' unique parts and new UIDs left out.
    std::string operator()(std::string text) const;

    // One call as a finding names it: its kind and what it acts on ("RenameExchange
    // .{replaced}.tmp-* -> {replaced}", "Read {unchanged}", "Sleep").
    std::string describe(const testenv::SystemCall& call) const;

private:
    std::filesystem::path book_;
    std::vector<std::pair<std::string, std::string>> names_;  // longest first
    std::vector<std::pair<std::regex, std::string>> patterns_;
};

}  // namespace sweep
