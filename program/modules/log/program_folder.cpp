#include "log/program_folder.hpp"

#include <cstdlib>
#include <filesystem>

namespace globals {

std::string ProgramFolder() {
    if (const char* dir = std::getenv("TESSALINE_PROGRAM_DIR"); dir && *dir) return dir;
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path(ec).string();
    return exe.parent_path().string();
}

}  // namespace globals
