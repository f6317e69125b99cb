// scripts/run-demo's start (scripts/lib/start-demo) on this build's program, as a developer starts
// the demo: a home folder of the developer's own, the program driven through a transfer of the demo
// company file and its Help pressed (tests/install/program_driver.cpp). Everything the demo makes
// is in its own folder, the key of the user's temporaries included; the home folder gains nothing.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "test_env.hpp"

namespace {

namespace fs = std::filesystem;

TEST(RunDemo, KeepsEverythingOfItsOwnInTheDemoFolderAndNothingInTheHome) {
    testenv::TempDir dir;
    const fs::path home = dir / "home";
    const fs::path demo = dir / "demo";
    const fs::path runtime = dir / "runtime";
    const fs::path report = dir / "drive-report.txt";
    const fs::path opened = dir / "opened.txt";
    for (const fs::path& folder : {home, dir / "tmp", runtime, dir / "desktop"}) fs::create_directories(folder);
    fs::permissions(runtime, fs::perms::owner_all);
    // The desktop's viewer, standing in: notes what it was asked to open.
    std::ofstream(dir / "desktop/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
    fs::permissions(dir / "desktop/xdg-open", fs::perms(0755));
    fs::copy_file(testenv::binary("libprogram_driver.so"), dir / "driver.so");

    // The build's programs as the script finds them, the program started with the driver preloaded
    // (by its file name, found through the library path: LD_PRELOAD takes a space for the end of a
    // path, and the checkout's may hold one). The program finds its components by its real folder.
    const fs::path bin = dir / "bin";
    fs::create_directories(bin);
    for (const char* built : {"companyfile", "libtlodbcsetup.so", "launch.html"})
        fs::create_symlink(testenv::binary(built), bin / built);
    std::ofstream(bin / "Tessaline") << "#!/bin/sh\nLD_PRELOAD=driver.so LD_LIBRARY_PATH='" << dir.path().string()
                                     << "' exec '" << testenv::binary("Tessaline").string() << "'\n";
    fs::permissions(bin / "Tessaline", fs::perms(0755));

    const fs::path company = demo / "Demo Company.dat";
    std::vector<std::string> argv{"timeout", "300", "env", "-i", "HOME=" + home.string(),
                                  "PATH=" + (dir / "desktop").string() + ":/usr/bin:/bin", "TZ=UTC",
                                  "TMPDIR=" + (dir / "tmp").string(), "XDG_RUNTIME_DIR=" + runtime.string(),
                                  "QT_QPA_PLATFORM=offscreen", "TESSALINE_DRIVE_COMPANYFILE=" + company.string(),
                                  "TESSALINE_DRIVE_REPORT=" + report.string()};
    // A sanitised build checks that its runtime comes first; the preloaded driver comes first.
    const char* asan = std::getenv("ASAN_OPTIONS");
    argv.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0");
    for (const char* sanitizerOptions : {"UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* options = std::getenv(sanitizerOptions))
            argv.push_back(std::string(sanitizerOptions) + "=" + options);
    argv.insert(argv.end(), {testenv::source("scripts/lib/start-demo").string(), bin.string(), demo.string()});
    const testenv::CommandResult started = testenv::run(argv);
    ASSERT_EQ(started.exitCode, 0) << started.output;

    const std::string driven = testenv::fileText(report);
    EXPECT_EQ(driven.find("box\t"), std::string::npos) << "no message box:\n" << driven;
    // "<saved> of <cards>" on the summary page.
    const std::size_t counts = driven.find("transferred\t");
    ASSERT_NE(counts, std::string::npos) << driven;
    const std::string transferred = driven.substr(counts + 12, driven.find('\n', counts) - counts - 12);
    EXPECT_GT(std::atoi(transferred.c_str()), 0) << transferred;
    EXPECT_TRUE(transferred.ends_with(" of 250")) << transferred;
    // The viewer runs on its own and may still be starting on a busy machine.
    for (int waited = 0; waited < 3000 && !fs::exists(opened); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(testenv::fileText(opened), (demo / "launch.html").string() + "\n");

    std::vector<std::string> inHome;
    for (const auto& entry : fs::recursive_directory_iterator(home)) inHome.push_back(entry.path().string());
    EXPECT_EQ(inHome, std::vector<std::string>{}) << "the demo wrote into the home folder";
    struct stat key {};
    ASSERT_EQ(::stat((demo / "temporary-names.key").c_str(), &key), 0) << "the demo's key, in its own folder";
    EXPECT_EQ(key.st_mode & 07777, 0600u);
    EXPECT_NE(testenv::fileText(demo / "Tessaline.LOG").find(" - Transfer Complete "), std::string::npos);
    int contacts = 0;
    for (const auto& entry : fs::directory_iterator(demo / "contacts")) contacts += entry.path().extension() == ".vcf";
    EXPECT_GT(contacts, 0);
}

}  // namespace
