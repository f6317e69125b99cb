// Every input kept for one fuzz target, fed to its harness as an ordinary test: the seeds and
// regression cases of corpus/<target>/ and the findings of found/<target>/. Each file is a test
// of its own, named after its folder and file; a file listed in disabled.txt (a finding in code
// that is still being fixed) is registered disabled, so the run shows it without failing.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "fuzz_support.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kFuzzDir = TESSALINE_FUZZ_DIR;
constexpr const char* kTarget = TESSALINE_FUZZ_TARGET;

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The entries of disabled.txt: paths below tests/fuzz, one a line; "#" starts a comment.
std::set<std::string> disabledInputs() {
    std::set<std::string> disabled;
    std::istringstream lines(readFile(kFuzzDir / "disabled.txt"));
    for (std::string line; std::getline(lines, line);) {
        line = line.substr(0, line.find('#'));
        line.erase(0, line.find_first_not_of(" \t"));
        line.erase(line.find_last_not_of(" \t\r") + 1);
        if (!line.empty()) disabled.insert(line);
    }
    return disabled;
}

std::string testName(const std::string& folder, const std::string& file) {
    std::string name = folder + "_" + file;
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

class KeptInput : public ::testing::Test {
public:
    explicit KeptInput(fs::path file) : file_(std::move(file)) {}
    void TestBody() override {
        const std::string input = readFile(file_);
        std::fprintf(stderr, "input: %s (%zu bytes)\n", file_.c_str(), input.size());
        fuzz::run(input);
    }

private:
    fs::path file_;
};

// Registered before main runs, as the folders hold them now.
const bool kRegistered = [] {
    const std::set<std::string> disabled = disabledInputs();
    const std::string suite = std::string("fuzz_") + kTarget;
    for (const char* folder : {"corpus", "found"}) {
        const fs::path dir = kFuzzDir / folder / kTarget;
        if (!fs::is_directory(dir)) continue;
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file()) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const std::string relative = fs::relative(file, kFuzzDir).generic_string();
            std::string name = testName(folder, file.filename().string());
            if (disabled.count(relative)) name = "DISABLED_" + name;
            ::testing::RegisterTest(suite.c_str(), name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                                    [file]() -> ::testing::Test* { return new KeptInput(file); });
        }
    }
    return true;
}();

}  // namespace
