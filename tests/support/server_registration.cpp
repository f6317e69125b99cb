#include "server_registration.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace testenv {

namespace {

// Writes `text` into `file` as a new file, private as the registry makes it; false when the file
// exists or cannot be made (nothing is left behind but what was there).
bool writeNewFile(const std::filesystem::path& file, const std::string& text) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool written = done == text.size() && ::close(fd) == 0;
    if (!written) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
    }
    return written;
}

}  // namespace

CommandResult registerServers(const std::vector<std::string>& servers) {
    // What regsvr wrote into a new registry for each list of servers; one thread (GoogleTest's).
    static std::map<std::vector<std::string>, std::string> written;
    const char* named = std::getenv("TESSALINE_REGISTRY");
    const std::filesystem::path registry = named ? named : "";
    const bool fresh = named && !std::filesystem::exists(std::filesystem::symlink_status(registry));
    if (fresh) {
        if (const auto it = written.find(servers); it != written.end() && writeNewFile(registry, it->second))
            return CommandResult{0, "copied the registration regsvr made earlier in this process"};
    }
    CommandResult result{0, ""};
    for (const std::string& server : servers) {
        const CommandResult r = run({binary("regsvr").string(), binary(server).string()});
        result.output += r.output;
        if (r.exitCode != 0) return r;
    }
    if (fresh) {
        if (std::string text = fileText(registry); !text.empty()) written[servers] = std::move(text);
    }
    return result;
}

}  // namespace testenv
