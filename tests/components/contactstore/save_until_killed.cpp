// contactstore_save_until_killed DIRECTORY READY [FILE_SIZE_LIMIT]
// A writer for the kill test: saves contact items into DIRECTORY without pause, new ones and
// re-saves of earlier ones, of sizes from a few hundred bytes to some sixteen kilobytes, and
// writes "saving" to standard output once READY items are saved, so that the test can kill
// it while it is in the middle of saving. It stops by itself after kMaxSaves saves, and when
// its reader has gone (a progress line then raises SIGPIPE).
//
// With FILE_SIZE_LIMIT (bytes), the kernel itself kills the writer (SIGXFSZ) inside the
// write of the first card larger than that: a kill that lands mid-write every time.

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "contactstore/folder.hpp"
#include "vb/error.hpp"

namespace {

constexpr int kMaxSaves = 20000;
constexpr int kProgressEvery = 100;

void fill(contactstore::ContactItem& item, int i) {
    item.set("FullName", "Writer Number " + std::to_string(i));
    item.set("User3", "Key" + std::to_string(i));
    item.set("BusinessAddressStreet", std::to_string(i) + " Long Street\r\nLevel 2");
    // Large enough, every few items, that a kill often lands inside the write itself.
    item.set("Body", "Notes of " + std::to_string(i) + "\r\n" + std::string(static_cast<std::size_t>(i % 5) * 4000, 'n'));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: contactstore_save_until_killed DIRECTORY READY [FILE_SIZE_LIMIT]\n");
        return 2;
    }
    const int ready = std::atoi(argv[2]);
    if (argc == 4) {
        const rlimit noCore{0, 0};
        const rlim_t bytes = std::strtoull(argv[3], nullptr, 10);
        const rlimit fileSize{bytes, bytes};
        if (::setrlimit(RLIMIT_CORE, &noCore) != 0 || ::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) {
            std::perror("setrlimit");
            return 2;
        }
    }
    try {
        auto folder = contactstore::Folder::open(argv[1], "Contacts");
        std::vector<contactstore::ContactItem> earlier;
        for (int i = 0; i < kMaxSaves; ++i) {
            if (i % 3 == 2 && !earlier.empty()) {
                contactstore::ContactItem& again = earlier[static_cast<std::size_t>(i) % earlier.size()];
                fill(again, i);
                again.save();
            } else {
                contactstore::ContactItem item = folder->addItem();
                fill(item, i);
                item.save();
                if (earlier.size() < 16) earlier.push_back(std::move(item));
            }
            if (i + 1 == ready) std::printf("saving\n");
            if ((i + 1) % kProgressEvery == 0) std::printf("%d saved\n", i + 1);
            std::fflush(stdout);
        }
    } catch (const vb::Error& e) {
        std::fprintf(stderr, "error %d: %s\n", e.number(), e.description().c_str());
        return 1;
    }
    return 0;
}
