// contactstore_edit_cards: another program writing into the address book while the store
// saves, as a sync tool or a phone does. It reads one request a line from standard input, acts,
// and answers one line on standard output ("ok ..." or "error ..."), so that a test decides
// exactly when it acts. Requests, their words apart by tabs (a path may hold spaces; PATH a
// vCard file, DIR a folder, searched with its sub-folders):
//   nickname PATH TEXT        adds "NICKNAME:TEXT": a temporary written and renamed over the file
//   nickname-all DIR TEXT     the same for every item file under DIR; answers "ok N"
//   nickname-in-place PATH TEXT  the same written into the file itself (same inode)
//   fn PATH TEXT              sets the FN line to TEXT (renamed over the file)
//   rename-all DIR            renames every item file under DIR, x.vcf to renamed-x.vcf; answers "ok N"
//   move PATH                 renames the file x.vcf to moved-x.vcf, beside it
//   delete PATH               removes the file
//   garbage PATH              replaces the file with text that is no vCard

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "test_env.hpp"

namespace fs = std::filesystem;

namespace {

void replaceByRename(const fs::path& file, const std::string& text) {
    const fs::path temporary = file.parent_path() / ("." + file.filename().string() + ".editing");
    std::ofstream(temporary, std::ios::binary) << text;
    fs::rename(temporary, file);
}

// The card with `line` added before its END:VCARD.
std::string withLine(std::string card, const std::string& line) {
    const std::size_t end = card.rfind("END:VCARD");
    if (end == std::string::npos) throw std::runtime_error("no END:VCARD");
    return card.insert(end, line + "\r\n");
}

std::string withFullName(std::string card, const std::string& name) {
    const std::size_t at = card.find("\r\nFN:");
    if (at == std::string::npos) throw std::runtime_error("no FN");
    const std::size_t end = card.find("\r\n", at + 2);
    return card.replace(at + 5, end - (at + 5), name);
}

bool isItemFile(const fs::path& p) {
    const std::string name = p.filename().string();
    return name.front() != '.' && p.extension() == ".vcf" && fs::is_regular_file(fs::symlink_status(p));
}

std::string handle(const std::string& request) {
    std::istringstream words(request);
    std::string verb, where, text;
    std::getline(words, verb, '\t');
    std::getline(words, where, '\t');
    std::getline(words, text);
    if (verb == "nickname") {
        replaceByRename(where, withLine(testenv::fileText(where), "NICKNAME:" + text));
    } else if (verb == "nickname-all") {
        int edited = 0;
        for (const auto& e : fs::recursive_directory_iterator(where)) {
            if (!isItemFile(e.path())) continue;
            replaceByRename(e.path(), withLine(testenv::fileText(e.path()), "NICKNAME:" + text));
            ++edited;
        }
        return "ok " + std::to_string(edited);
    } else if (verb == "rename-all") {
        std::vector<fs::path> items;
        for (const auto& e : fs::recursive_directory_iterator(where)) {
            if (isItemFile(e.path())) items.push_back(e.path());
        }
        for (const fs::path& item : items) fs::rename(item, item.parent_path() / ("renamed-" + item.filename().string()));
        return "ok " + std::to_string(items.size());
    } else if (verb == "move") {
        const fs::path file(where);
        fs::rename(file, file.parent_path() / ("moved-" + file.filename().string()));
    } else if (verb == "nickname-in-place") {
        const std::string edited = withLine(testenv::fileText(where), "NICKNAME:" + text);
        std::ofstream(where, std::ios::binary | std::ios::trunc) << edited;
    } else if (verb == "fn") {
        replaceByRename(where, withFullName(testenv::fileText(where), text));
    } else if (verb == "delete") {
        fs::remove(where);
    } else if (verb == "garbage") {
        replaceByRename(where, "this is no vCard\r\n");
    } else {
        return "error unknown request";
    }
    return "ok";
}

}  // namespace

int main() {
    std::string request;
    while (std::getline(std::cin, request)) {
        std::string answer;
        try {
            answer = handle(request);
        } catch (const std::exception& e) {
            answer = std::string("error ") + e.what();
        }
        std::cout << answer << std::endl;
    }
    return 0;
}
