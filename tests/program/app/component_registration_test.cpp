// The program registers its own components on start: every server whose classes are missing
// from the registry, or registered to another file, is registered to the file beside the
// program; a server registered to it already is left alone; a missing or foreign file is
// reported and the others still registered.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/component_registration.hpp"
#include "com/create.hpp"
#include "registry/registry.hpp"
#include "test_env.hpp"

namespace {

namespace fs = std::filesystem;
using app::RegistrationOutcome;

// ProgID whose server these cases follow; serverOf and the takeover case resolve it through the
// registry to its CLSID and then its InprocServer32 path.
constexpr const char* kRecordLibraryProgId = "Tessadeck.clsInitClients";

class ComponentRegistration : public ::testing::Test {
protected:
    // Keeps only each result's outcome, in order, so a whole run can be compared with one expected
    // vector.
    std::vector<RegistrationOutcome> outcomes(const std::vector<app::ComponentRegistration>& results) {
        std::vector<RegistrationOutcome> out;
        for (const auto& r : results) out.push_back(r.outcome);
        return out;
    }
    // Follows the two registry hops a client makes: the ProgID's CLSID default value, then that
    // CLSID's InprocServer32 default value; an empty optional when the ProgID has no CLSID.
    std::optional<std::string> serverOf(const std::string& progId) {
        registry::Registry reg;
        const auto clsid = reg.readValue(registry::HKEY_CLASSES_ROOT, progId + "\\CLSID", "");
        if (!clsid) return std::nullopt;
        return reg.readValue(registry::HKEY_CLASSES_ROOT, "CLSID\\" + *clsid + "\\InprocServer32", "");
    }

    // Members are built in declaration order and destroyed in reverse, so the temporary folder
    // exists before the registry variable points into it and outlives that variable's restore.
    testenv::TempDir dir;
    // Normalised so the expected paths built from it, such as folder + "/libtessadeck.so", compare
    // as plain text with the paths the registration writes.
    const std::string folder = testenv::binary("libtessadeck.so").parent_path().lexically_normal().string();
    // Points TESSALINE_REGISTRY at a file in the temporary folder while the fixture lives; the
    // cases read that file back as the registry's contents.
    testenv::ScopedEnv registry_{"TESSALINE_REGISTRY", (dir / "registry.reg").string()};
};

TEST_F(ComponentRegistration, AFreshRegistryGetsEveryComponentAndASecondStartWritesNothing) {
    const auto first = app::RegisterComponents(folder);
    // ASSERT, not EXPECT: one result per component file is expected, and the checks below rely on
    // that count.
    ASSERT_EQ(first.size(), std::size(app::kComponentFiles));
    for (const auto& r : first) EXPECT_EQ(r.outcome, RegistrationOutcome::Registered) << r.file << ": " << r.detail;
    EXPECT_EQ(serverOf(kRecordLibraryProgId), folder + "/libtessadeck.so");
    EXPECT_EQ(serverOf("Outlook.Application"), folder + "/libcontactstore.so");
    EXPECT_NO_THROW(com::CreateObject(kRecordLibraryProgId)) << "the program can create its objects";

    // Snapshot of the registry file; the second start must leave it byte for byte the same, not
    // merely report AlreadyRegistered.
    const std::string before = testenv::fileText(dir / "registry.reg");
    const auto second = app::RegisterComponents(folder);
    EXPECT_EQ(outcomes(second), std::vector<RegistrationOutcome>(std::size(app::kComponentFiles),
                                                                   RegistrationOutcome::AlreadyRegistered));
    EXPECT_EQ(testenv::fileText(dir / "registry.reg"), before);
}

TEST_F(ComponentRegistration, AComponentRegisteredToAnotherFileIsTakenBack) {
    app::RegisterComponents(folder);
    registry::Registry reg;
    const auto clsid = reg.readValue(registry::HKEY_CLASSES_ROOT, std::string(kRecordLibraryProgId) + "\\CLSID", "");
    ASSERT_TRUE(clsid);
    // Points the record library's server at a path outside the folder, as if another install had
    // registered it.
    reg.writeValue(registry::HKEY_CLASSES_ROOT, "CLSID\\" + *clsid + "\\InprocServer32", "",
                   "/opt/old-install/lib/libtessadeck.so");

    const auto results = app::RegisterComponents(folder);
    // The expected order assumes three component files with libtessadeck.so first: only that one
    // is registered again, the other two are left alone.
    EXPECT_EQ(outcomes(results), (std::vector<RegistrationOutcome>{RegistrationOutcome::Registered,
                                                                    RegistrationOutcome::AlreadyRegistered,
                                                                    RegistrationOutcome::AlreadyRegistered}));
    EXPECT_EQ(serverOf(kRecordLibraryProgId), folder + "/libtessadeck.so");
}

TEST_F(ComponentRegistration, AMissingOrForeignFileIsReportedAndTheOthersStillRegistered) {
    // One file absent, one present but refused, one good; the third still registers, so one
    // failure does not stop the run.
    const char* const files[] = {"libmissing.so", "libtlvb.so", "libtlregistryhelper.so"};
    const auto results = app::RegisterComponents(folder, files);
    EXPECT_EQ(outcomes(results), (std::vector<RegistrationOutcome>{RegistrationOutcome::Missing,
                                                                    RegistrationOutcome::Failed,
                                                                    RegistrationOutcome::Registered}));
    // Even a missing file is reported by its full path in the folder, not by the bare name passed
    // in.
    EXPECT_EQ(results[0].file, folder + "/libmissing.so");
    EXPECT_NE(results[1].detail.find("not a server"), std::string::npos) << results[1].detail;
}

TEST_F(ComponentRegistration, AnUnwritableRegistryIsReportedNotRaised) {
    // A directory where the registry file should be makes every write fail; the inner ScopedEnv
    // overrides the fixture's until this case ends.
    fs::create_directories(dir / "registry-is-a-folder.reg");
    testenv::ScopedEnv unwritable("TESSALINE_REGISTRY", (dir / "registry-is-a-folder.reg").string());
    const auto results = app::RegisterComponents(folder);
    for (const auto& r : results) {
        EXPECT_EQ(r.outcome, RegistrationOutcome::Failed) << r.file;
        EXPECT_FALSE(r.detail.empty());
    }
}

struct FolderCase {
    const char* name;
    bool serversBesideTheProgram;
    const char* expected;  // below the test's folder
};
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class ComponentFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ComponentFolder, IsBesideTheProgramInABuildElseTheInstalledLibraryFolder) {
    const FolderCase& c = GetParam();
    testenv::TempDir dir;
    fs::create_directories(dir / "prefix/bin");
    fs::create_directories(dir / "prefix/lib/tessaline");
    // An empty file of the library's name is enough to make bin count as a build folder; without
    // it the relative installed path is taken.
    if (c.serversBesideTheProgram) std::ofstream(dir / "prefix/bin/libtessadeck.so") << "";
    // Compared with the canonical temporary path, so the result must come back resolved: for
    // Installed, bin plus ../lib/tessaline must read prefix/lib/tessaline, with no .. and symlinks
    // resolved.
    EXPECT_EQ(app::ComponentFolder((dir / "prefix/bin").string(), "../lib/tessaline"),
              fs::canonical(dir.path()).string() + "/" + c.expected);
}

INSTANTIATE_TEST_SUITE_P(App, ComponentFolder,
                         ::testing::Values(FolderCase{"Build", true, "prefix/bin"},
                                           FolderCase{"Installed", false, "prefix/lib/tessaline"}),
                         [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

}  // namespace
