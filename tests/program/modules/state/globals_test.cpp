// The program-wide shared state: what every variable holds when the process starts, the
// 32-bit counters, and the object variable that creates its object on first use.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "state/globals.hpp"
#include "server_registration.hpp"
#include "test_env.hpp"
#include "vb_error_matchers.hpp"

namespace {

// CTest runs each test in a process of its own, and this file assigns nothing before it.
TEST(GlobalsAtStart, EveryVariableIsEmptyFalseZeroOrNothing) {
    // Each entry holds a reference to the global, so the loop reads its current value, and the
    // name labels a failure.
    struct Text {
        const char* name;
        const std::string& value;
    } texts[] = {
        {"ReleaseText", globals::ReleaseText},
        {"LastCompanyText", globals::LastCompanyText},
        {"LastConnectText", globals::LastConnectText},
        {"SavedCompanyfilePath", globals::SavedCompanyfilePath},
        {"ConnectedCompanyName", globals::ConnectedCompanyName},
        {"ConnectedDataFileCountry", globals::ConnectedDataFileCountry},
        {"CardTypeFilter", globals::CardTypeFilter},
        {"DuplicateRule", globals::DuplicateRule},
        {"UseOutlookFolders", globals::UseOutlookFolders},
        {"ManagerUserName", globals::ManagerUserName},
        {"ManagerPassword", globals::ManagerPassword},
        {"WorkspacePath", globals::WorkspacePath},
    };
    for (const auto& t : texts) EXPECT_EQ(t.value, "") << t.name;

    EXPECT_FALSE(globals::LoggingEnabled);
    EXPECT_FALSE(globals::ShuttingDown);
    EXPECT_FALSE(globals::IsAOWorkspace);
    EXPECT_FALSE(globals::TransferCompleted);

    // The four transfer counters start at zero.
    for (const globals::TransferCounter* c : {&globals::CardsTotal, &globals::CardsTransferred, &globals::ContactsUpdated,
                                        &globals::CardsRejected})
        EXPECT_EQ(c->value(), 0);

    // ClientFactory creates its object on first use, so it must still hold nothing; the other
    // object variables test false while empty.
    EXPECT_TRUE(globals::ClientFactory.isNothing());
    EXPECT_FALSE(globals::AddressTagsColl);
    EXPECT_FALSE(globals::PhoneTagsColl);
    EXPECT_FALSE(globals::PrefsTagList);
    EXPECT_FALSE(globals::MYOBCardsColl);
    EXPECT_FALSE(globals::CurrentMYOBCard);
    EXPECT_FALSE(globals::MYOBAddressColl);
    EXPECT_FALSE(globals::CurrentMYOBAddress);
    EXPECT_FALSE(globals::DataFileInfoColl);
    EXPECT_FALSE(globals::DataFileInfoRec);
    EXPECT_FALSE(globals::AOClientsColl);
    EXPECT_FALSE(globals::CurrentAOClient);
}

// A company file of 32,768 cards or more is counted: the counters are 32-bit and refuse only
// what leaves that range.
TEST(TransferCounter, CountsPastSixteenBitsAndRaisesOverflowBeyondThirtyTwo) {
    // Any value in the 32-bit range is accepted, 16-bit bounds such as 32768 and -32769 included,
    // and one past either end raises error 6. The counter is first set to 5 so that a refused
    // value can be told apart from a reset to zero.
    struct Case {
        std::int64_t assigned;
        bool overflows;
    } cases[] = {{0, false},          {32767, false},       {32768, false},      {-32769, false},
                 {100000, false},     {2147483647, false},  {-2147483648LL, false},
                 {2147483648LL, true}, {-2147483649LL, true}};
    for (const auto& c : cases) {
        globals::TransferCounter counter;
        counter = 5;
        if (c.overflows) {
            testenv::expectVbError(6, [&] { counter = c.assigned; }, "Tessaline", "Overflow");
            EXPECT_EQ(counter.value(), 5) << "a refused count leaves the counter as it was";
        } else {
            counter = c.assigned;
            EXPECT_EQ(counter.value(), c.assigned);
        }
    }
}

// Three increments from 32766 give 32769, past the 16-bit limit. The increment from 2147483647
// raises error 6 and leaves the value at 2147483647.
TEST(TransferCounter, CountsAcrossThirtyTwoThousandSevenHundredSixtySevenAndStopsAtTheLastLong) {
    globals::TransferCounter counter;
    counter = 32766;
    for (int i = 0; i < 3; ++i) ++counter;
    EXPECT_EQ(static_cast<std::int32_t>(counter), 32769);
    counter = 2147483646;
    ++counter;
    EXPECT_EQ(counter.value(), 2147483647);
    testenv::expectVbError(6, [&] { ++counter; }, "Tessaline", "Overflow");
    EXPECT_EQ(counter.value(), 2147483647);
}

// The record library registered into a private registry, as the installed program finds it.
class ClientFactoryTest : public ::testing::Test {
protected:
    // dir is declared before registryFile so the folder exists when the variable names it; members
    // are destroyed in reverse, so the variable is restored before the folder goes.
    testenv::TempDir dir;
    testenv::ScopedEnv registryFile{"TESSALINE_REGISTRY", (dir / "registry.reg").string()};

    // An ASSERT inside this helper ends only the helper, not the calling test.
    void register_(const std::string& server) {
        auto r = testenv::registerServers({server});
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    // The globals live for the whole process, so releasing them here keeps one test's object out
    // of the next.
    void TearDown() override { globals::ReleaseObjects(); }
};

// The first -> creates the object, get() then returns the same pointer, and after ReleaseObjects
// the next -> creates a fresh one.
TEST_F(ClientFactoryTest, IsCreatedOnFirstUseKeptAndMadeAgainAfterRelease) {
    register_("libtessadeck.so");
    ASSERT_TRUE(globals::ClientFactory.isNothing());
    globals::ClientFactory->let_databaseName("/tmp/first.wks");
    ASSERT_FALSE(globals::ClientFactory.isNothing());
    const _clsInitClients* first = globals::ClientFactory.get().get();
    EXPECT_EQ(globals::ClientFactory->get_databaseName(), "/tmp/first.wks");
    EXPECT_EQ(globals::ClientFactory.get().get(), first) << "the object is kept between uses";

    globals::ReleaseObjects();
    EXPECT_TRUE(globals::ClientFactory.isNothing());
    // A new instance sees the library-wide value.
    EXPECT_EQ(globals::ClientFactory->get_databaseName(), "/tmp/first.wks");
}

// Without a registered library, the first use raises error 429 and the variable stays nothing, so
// a later use tries to create the object again.
TEST_F(ClientFactoryTest, AnUnregisteredLibraryRaises429AndLeavesNothing) {
    testenv::expectVbError(429, [] { globals::ClientFactory->get_databaseName(); });
    EXPECT_TRUE(globals::ClientFactory.isNothing());
}

TEST_F(ClientFactoryTest, AssigningAnObjectReplacesTheOneHeldAndNullptrReleasesIt) {
    register_("libtessadeck.so");
    auto mine = com::createInstance<_clsInitClients>(clsInitClients::clsid);
    globals::ClientFactory = mine;
    EXPECT_EQ(globals::ClientFactory.get(), mine);
    globals::ClientFactory = nullptr;
    EXPECT_TRUE(globals::ClientFactory.isNothing());
}

TEST_F(ClientFactoryTest, ReleaseObjectsEmptiesEveryObjectVariable) {
    register_("libtessadeck.so");
    // get() is called only to make the object exist before the release.
    globals::ClientFactory.get();
    globals::PrefsTagList = std::make_shared<taglist::TagList>();
    globals::ReleaseObjects();
    EXPECT_TRUE(globals::ClientFactory.isNothing());
    EXPECT_FALSE(globals::PrefsTagList);
}

}  // namespace
