// contactstore_bench [ITEMS] [DIRECTORY]
// Saves ITEMS contact items (default 30000) into an empty folder, finding each one right
// after its save by User3 and an earlier one by FullName, and prints the cost per item of
// each block of a thousand, so a cost that grows with the folder's size shows (saves that fill
// a batch include its flush). Then times the flush of the last batch, opens the folder afresh
// and times building the index from the files. Without DIRECTORY a temporary
// directory is used and removed afterwards.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "contactstore/folder.hpp"
#include "files/replace.hpp"
#include "vb/error.hpp"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Items per reported block; it is also the smallest ITEMS accepted, so at least one block is
// always printed.
constexpr int kBlock = 1000;

// Converts a steady_clock duration to fractional microseconds for the per-item averages.
double microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The finds rebuild these exact strings, so they must stay equal to what fill writes to User3 and
// FullName.
std::string keyFor(int i) { return "Key" + std::to_string(i); }
std::string nameFor(int i) { return "Contact Number " + std::to_string(i); }

// Sets each value from i so every item differs; CompanyName repeats over 97 values, e.g. i = 100
// gives "Company 3".
void fill(contactstore::ContactItem& item, int i) {
    item.set("FirstName", "Contact");
    item.set("LastName", "Number " + std::to_string(i));
    item.set("FullName", nameFor(i));
    item.set("CompanyName", "Company " + std::to_string(i % 97));
    item.set("Email1Address", "contact" + std::to_string(i) + "@example.org");
    item.set("BusinessTelephoneNumber", "(02) 9" + std::to_string(1000000 + i));
    item.set("BusinessAddressStreet", std::to_string(i) + " Long Street\r\nLevel 2");
    item.set("BusinessAddressCity", "Sydney");
    item.set("BusinessAddressState", "NSW");
    item.set("BusinessAddressPostalCode", "2000");
    item.set("Categories", "Customers, A");
    item.set("User2", "MYOB" + std::to_string(i));
    item.set("User3", keyFor(i));
    item.set("Body", "Notes line\r\n-!MYOB NOTES!-\r\nCard " + std::to_string(i));
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, which the check below rejects.
    const int items = argc > 1 ? std::atoi(argv[1]) : 30000;
    if (items < kBlock) {
        std::fprintf(stderr, "usage: contactstore_bench [ITEMS >= %d] [DIRECTORY]\n", kBlock);
        return 2;
    }
    fs::path dir;
    const bool temporary = argc <= 2;
    if (temporary) {
        // mkdtemp replaces the trailing XXXXXX in place, so afterwards pattern holds the name of
        // the directory it made.
        std::string pattern = (fs::temp_directory_path() / "contactstore-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            return 1;
        }
        dir = pattern;
    } else {
        dir = argv[2];
        fs::create_directories(dir);
    }
    std::printf("folder: %s\nitems: %d\n\n", dir.c_str(), items);
    std::printf("%-15s %14s %18s %20s\n", "items", "save us/item", "find new us/item", "find older us/item");

    try {
        auto folder = contactstore::Folder::open(dir, "Bench");
        // Summed over one block, then reset at its end.
        Clock::duration save{}, findNew{}, findOld{};
        unsigned seed = 12345;
        for (int i = 0; i < items; ++i) {
            auto item = folder->addItem();
            fill(item, i);
            // Only the save is timed; filling the item stays outside the measured span.
            const auto t0 = Clock::now();
            item.save();
            const auto t1 = Clock::now();
            auto found = folder->find("[User3] = \"" + keyFor(i) + "\"");
            const auto t2 = Clock::now();
            // A linear congruential step with a fixed seed, so every run searches the same older
            // items.
            seed = seed * 1103515245u + 12345u;
            // Picks an index in 0..i, so the very first find (i = 0) always looks up the item just
            // saved.
            const int older = static_cast<int>((seed >> 8) % static_cast<unsigned>(i + 1));
            auto foundOlder = folder->find("[FullName] = \"" + nameFor(older) + "\"");
            const auto t3 = Clock::now();
            if (!found || !foundOlder) {
                std::fprintf(stderr, "item %d or %d not found\n", i, older);
                return 1;
            }
            save += t1 - t0;
            findNew += t2 - t1;
            findOld += t3 - t2;
            // For i = 999, first is 1 and the row reads "1-1000"; sums are reset after every block
            // even when it is not printed.
            if ((i + 1) % kBlock == 0) {
                const int first = i + 2 - kBlock;
                // Prints the first block, every block ending on a multiple of 5000, and the block
                // ending at ITEMS.
                if (first == 1 || (i + 1) % 5000 == 0 || i + 1 == items) {
                    const std::string range = std::to_string(first) + "-" + std::to_string(i + 1);
                    std::printf("%-15s %14.1f %18.1f %20.1f\n", range.c_str(), microseconds(save) / kBlock,
                                microseconds(findNew) / kBlock, microseconds(findOld) / kBlock);
                    std::fflush(stdout);
                }
                save = findNew = findOld = {};
            }
        }
        // The difference of the counts before and after gives the syncs done by this flush alone.
        const files::SyncCounts before = files::syncCounts();
        const auto s0 = Clock::now();
        folder->flush();
        const auto s1 = Clock::now();
        const files::SyncCounts after = files::syncCounts();
        // The per-item figure divides the flush time by all ITEMS, not by the size of the last
        // batch.
        std::printf("\nlast batch flush: %.0f ms (%.1f us/item) with %llu file, %llu directory and %llu file-system syncs\n",
                    microseconds(s1 - s0) / 1000, microseconds(s1 - s0) / items,
                    static_cast<unsigned long long>(after.files - before.files),
                    static_cast<unsigned long long>(after.directories - before.directories),
                    static_cast<unsigned long long>(after.fileSystems - before.fileSystems));
        // Drops the only holder so the reopen below makes a new Folder instead of sharing this one
        // and its index.
        folder.reset();

        const auto t0 = Clock::now();
        auto reopened = contactstore::Folder::open(dir, "Bench");
        // count() makes the new folder build its index from the files, so it is timed together
        // with the open.
        const std::size_t count = reopened->count();
        const auto t1 = Clock::now();
        // Looks up the middle item to time the first find against the fresh index.
        auto found = reopened->find("[User3] = \"" + keyFor(items / 2) + "\"");
        const auto t2 = Clock::now();
        std::printf("fresh open: index of %zu items built in %.0f ms (%.1f us/item); first find %.1f us%s\n", count,
                    microseconds(t1 - t0) / 1000, microseconds(t1 - t0) / static_cast<double>(count),
                    microseconds(t2 - t1), found ? "" : " (NOT FOUND)");
    } catch (const vb::Error& e) {
        std::fprintf(stderr, "error %d: %s\n", e.number(), e.description().c_str());
        return 1;
    }
    // Only a directory this program made is removed; a given DIRECTORY keeps its files.
    if (temporary) fs::remove_all(dir);
    return 0;
}
