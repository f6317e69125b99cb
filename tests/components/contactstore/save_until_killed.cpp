// contactstore_save_until_killed DIRECTORY READY [--file-size-limit BYTES] [--saves N] [--flush-every N] [--default]
// A writer for the kill and concurrency tests: saves contact items into DIRECTORY without pause,
// new ones and re-saves of earlier ones, of sizes from a few hundred bytes to some sixteen
// kilobytes, and writes "saving" to standard output once READY items are saved, so that the
// test can act while it is in the middle of saving. It stops by itself after N saves (default
// kMaxSaves), flushing and writing "done", and when its reader has gone (a progress line then
// raises SIGPIPE). A failed save ends it with status 1 and the store's error on standard error.
//
// --file-size-limit: the kernel itself kills the writer (SIGXFSZ) inside the write of the first
// card larger than BYTES: a kill that lands mid-write every time.
// --flush-every: flushes after every N saves, so that a kill can land after some batches are
// in place.
// --default: DIRECTORY is the default contacts folder (TESSALINE_CONTACTS is set to it), opened
// as a transfer opens it, holding the address book's lock.
//
// It saves on the file system its test runs on: under the file-system profile
// TESSALINE_TEST_FS_PROFILE names, when one does (file_system_profile.hpp).

#include <stdlib.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "contactstore/folder.hpp"
#include "file_system_profile.hpp"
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

int usage() {
    std::fprintf(stderr,
                 "usage: contactstore_save_until_killed DIRECTORY READY [--file-size-limit BYTES] [--saves N] "
                 "[--flush-every N] [--default]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const int ready = std::atoi(argv[2]);
    int saves = kMaxSaves;
    int flushEvery = 0;
    bool asDefault = false;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--default") {
            asDefault = true;
        } else if (option == "--flush-every" && i + 1 < argc) {
            flushEvery = std::atoi(argv[++i]);
        } else if (option == "--saves" && i + 1 < argc) {
            saves = std::atoi(argv[++i]);
        } else if (option == "--file-size-limit" && i + 1 < argc) {
            const rlimit noCore{0, 0};
            const rlim_t bytes = std::strtoull(argv[++i], nullptr, 10);
            const rlimit fileSize{bytes, bytes};
            if (::setrlimit(RLIMIT_CORE, &noCore) != 0 || ::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) {
                std::perror("setrlimit");
                return 2;
            }
        } else {
            return usage();
        }
    }
    std::unique_ptr<testenv::FileSystemProfile> profile;
    try {
        profile = testenv::fileSystemProfileFromTheEnvironment();
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    try {
        std::shared_ptr<contactstore::Folder> folder;
        if (asDefault) {
            ::setenv("TESSALINE_CONTACTS", argv[1], 1);
            folder = contactstore::Folder::openDefault();
        } else {
            folder = contactstore::Folder::open(argv[1], "Contacts");
        }
        std::vector<contactstore::ContactItem> earlier;
        for (int i = 0; i < saves; ++i) {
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
            if (flushEvery > 0 && (i + 1) % flushEvery == 0) folder->flush();
            if (i + 1 == ready) std::printf("saving\n");
            if ((i + 1) % kProgressEvery == 0) std::printf("%d saved\n", i + 1);
            std::fflush(stdout);
        }
        folder->flush();
        std::printf("done\n");
    } catch (const vb::Error& e) {
        std::fprintf(stderr, "error %d: %s\n", e.number(), e.description().c_str());
        return 1;
    }
    return 0;
}
