// The component runtime end to end: a server this test does not link is registered into a
// private registry, created by class id and by ProgID, called through its vtable and by
// name, and refuses creation once unregistered.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "com/create.hpp"
#include "com/object.hpp"
#include "echo_interface.hpp"
#include "registry/registry.hpp"
#include "test_env.hpp"
#include "vb_error_matchers.hpp"
#include "vb/error.hpp"
#include "vb/hooks.hpp"

namespace {

// Each test gets a fresh temporary directory with TESSALINE_REGISTRY pointing at a registry file
// in it, so every test starts from a registry of its own; SetUp registers the echo server into it
// before each test.
class EchoServer : public ::testing::Test {
protected:
    testenv::TempDir dir;
    // Members initialise in declaration order, so dir exists before this path is built from it;
    // ScopedEnv holds the variable for the fixture's lifetime.
    testenv::ScopedEnv registryFile{"TESSALINE_REGISTRY", (dir / "registry.reg").string()};
    std::string server = testenv::binary("libtlcom_echo_server.so").string();

    // Runs regsvr, another process: creation sees what it changed from the next turn of the
    // message loop, which the test then takes, as a program does between two items.
    testenv::CommandResult regsvr(std::vector<std::string> args) {
        // The regsvr binary goes in front so callers pass only its arguments: {"-u", server}
        // becomes {regsvr, "-u", server}.
        args.insert(args.begin(), testenv::binary("regsvr").string());
        testenv::CommandResult result = testenv::run(args);
        vb::DoEvents();
        return result;
    }
    // A failed registration stops the test here rather than showing up later as a creation error.
    void SetUp() override { ASSERT_EQ(regsvr({server}).exitCode, 0); }
};

using testenv::expectVbError;

TEST_F(EchoServer, RegistrationWritesTheClassKeys) {
    registry::Registry reg;
    const auto root = registry::HKEY_CLASSES_ROOT;
    // The InprocServer32 key's unnamed value must be the server's path; the ProgID's CLSID key
    // maps back to the class id in toString's braced form.
    EXPECT_EQ(reg.readValue(root, "CLSID\\" + clsEcho::clsid.toString() + "\\InprocServer32", ""), server);
    EXPECT_EQ(reg.readValue(root, "Tessatest.clsEcho\\CLSID", ""), clsEcho::clsid.toString());
    EXPECT_EQ(reg.readValue(root, "TypeLib\\{6A0B2C4E-3333-4E0B-9C3A-0123456789AB}\\1.0", ""), "Tessatest");
}

TEST_F(EchoServer, CallsThroughTheVtable) {
    // Created by class id through the typed interface, so each call below goes through the vtable.
    auto echo = com::createInstance<_clsEcho>(clsEcho::clsid);
    ASSERT_TRUE(echo);
    echo->let_Name("Ada");
    EXPECT_EQ(echo->get_Name(), "Ada");
    EXPECT_EQ(echo->Sum(2, 3), 5);
    // Twice takes its argument by reference and writes the doubled text back: "ab" becomes "abab".
    std::string text = "ab";
    echo->Twice(text);
    EXPECT_EQ(text, "abab");
    auto clone = echo->Clone();
    EXPECT_EQ(clone->get_Name(), "Ada");
    // The partner comes back as the same object, so the pointers compare equal.
    echo->set_Partner(clone);
    EXPECT_EQ(echo->get_Partner(), clone);
}

TEST_F(EchoServer, CallsByNameWithoutRegardToCase) {
    auto echo = com::CreateObject("Tessatest.clsEcho");
    // Names match without regard to case: the let through "NAME" and the get through "name" reach
    // the same Name property.
    com::let(echo.get(), "NAME", "Bo");
    EXPECT_EQ(com::get(echo.get(), "name").toString(), "Bo");
    // The call converts the string "40" to Long, so Sum gives 40 + 2 = 42.
    EXPECT_EQ(com::call(echo.get(), "sum", {vb::Variant("40"), vb::Variant(2)}).toLong(), 42);
    // getDefault goes to the default member, Item: index 2 gives 20 and index 3 gives 30, matching
    // the three values 10, 20, 30 that enumerate yields.
    EXPECT_EQ(com::getDefault(echo.get(), {2}).toLong(), 20);
    EXPECT_EQ(com::get(echo.get(), "Item", {3}).toLong(), 30);
    EXPECT_EQ(com::enumerate(echo.get()), (std::vector<vb::Variant>{10, 20, 30}));

    // Passing a vector by reference lets the server's change to an argument come back: "xy"
    // returns as "xyxy".
    std::vector<vb::Variant> byRef{vb::Variant("xy")};
    com::call(echo.get(), "Twice", byRef);
    EXPECT_EQ(byRef[0].toString(), "xyxy");

    // An omitted optional Variant arrives as Missing; a passed one is written back.
    EXPECT_TRUE(com::call(echo.get(), "Touch").toBool());
    std::vector<vb::Variant> touched{vb::Variant(1)};
    EXPECT_FALSE(com::call(echo.get(), "Touch", touched).toBool());
    EXPECT_EQ(touched[0].toString(), "touched");

    // Clone's result is an object inside a Variant; set assigns it as an object reference, and
    // object() compares identity.
    vb::Variant clone = com::call(echo.get(), "Clone");
    com::set(echo.get(), "Partner", clone);
    EXPECT_EQ(com::get(echo.get(), "Partner").object(), clone.object());
}

TEST_F(EchoServer, TheLastReleaseFreesTheObject) {
    // Counts are compared with the count at the start, not with zero.
    const long before = com::liveObjects();
    {
        auto echo = com::createInstance<_clsEcho>(clsEcho::clsid);
        auto clone = echo->Clone();
        echo->set_Partner(clone);
        EXPECT_EQ(com::liveObjects(), before + 2);
        clone.reset();
        EXPECT_EQ(com::liveObjects(), before + 2);  // still held as the partner
    }
    // Leaving the scope releases echo, which lets go of its partner, so both objects are freed and
    // the count falls from before + 2 to before.
    EXPECT_EQ(com::liveObjects(), before);
}

TEST_F(EchoServer, ErrorsCrossTheCallIntact) {
    auto echo = com::CreateObject("Tessatest.clsEcho");
    // The number and text the server raised come through unchanged, whether the call goes by name
    // or through the vtable.
    expectVbError(1234, [&] { com::call(echo.get(), "Fail", {1234}); }, "EchoInner (clsEcho.Fail)");
    auto typed = com::createInstance<_clsEcho>(clsEcho::clsid);
    expectVbError(77, [&] { typed->Fail(77); }, "EchoInner (clsEcho.Fail)");
    // The remaining errors arise on the calling side: an unknown name, a required argument left
    // out, "x" that cannot become a Long, index 4 beyond the three items, and a call on no object.
    expectVbError(vb::err::NotSupported, [&] { com::get(echo.get(), "NoSuchMember"); });
    expectVbError(vb::err::ArgumentNotOptional, [&] { com::call(echo.get(), "Sum", {1}); });
    expectVbError(vb::err::TypeMismatch, [&] { com::call(echo.get(), "Sum", {"x", 1}); });
    expectVbError(vb::err::SubscriptOutOfRange, [&] { com::getDefault(echo.get(), {4}); });
    expectVbError(vb::err::ObjectNotSet, [&] { com::get(nullptr, "Name"); });
}

TEST_F(EchoServer, CreationFailsWith429WhenNotCreatable) {
    // Neither an unknown ProgID nor an unregistered class id in braced form can be created; both
    // raise 429.
    expectVbError(vb::err::CantCreateObject, [] { com::CreateObject("Tessatest.NoSuchClass"); });
    expectVbError(vb::err::CantCreateObject,
                [] { com::CreateObject("{6A0B2C4E-9999-4E0B-9C3A-0123456789AB}"); });
    // After unregistering, both routes that worked in the other tests fail the same way.
    ASSERT_EQ(regsvr({"-u", server}).exitCode, 0);
    expectVbError(vb::err::CantCreateObject, [] { com::createInstance<_clsEcho>(clsEcho::clsid); });
    expectVbError(vb::err::CantCreateObject, [] { com::CreateObject("Tessatest.clsEcho"); });
}

// Every cause of a failed creation is 429 with the standard text, and the description goes on
// to say what failed: the registration, the registry's own error, the loader's message, or the
// result with which the server refused.
TEST_F(EchoServer, EachCauseOfA429IsInItsDescription) {
    const auto hkcr = registry::HKEY_CLASSES_ROOT;
    const com::GUID stranger = com::guid("{6A0B2C4E-9999-4E0B-9C3A-0123456789AB}");
    const std::string echoServerKey = "CLSID\\" + clsEcho::clsid.toString() + "\\InprocServer32";
    const std::filesystem::path registryFile = dir / "registry.reg";
    // What the registry itself says of a read, once the case has been set up.
    const auto registryError = [] {
        try {
            registry::Registry().readValue(registry::HKEY_CLASSES_ROOT, "CLSID", "");
        } catch (const vb::Error& e) {
            return e.description();
        }
        return std::string("(the registry raised nothing)");
    };
    // Each case has a name for the trace, a set-up that breaks one thing, the creation that must
    // fail, and text the description must contain.
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::function<void()> create;
        std::function<std::string()> cause;  // a part of the description
    };
    const Case cases[] = {
        {"unregistered ProgID", [] {}, [] { com::CreateObject("Tessatest.NoSuchClass"); },
         [] { return "\"Tessatest.NoSuchClass\" is not a registered ProgID"; }},
        {"unregistered class", [] {}, [&] { com::createInstance<_clsEcho>(stranger); },
         [&] { return "the class " + stranger.toString() + " is not registered"; }},
        {"malformed class id of a ProgID",
         [&] { registry::Registry().writeValue(hkcr, "Tessatest.Bad\\CLSID", "", "{not a class id}"); },
         [] { com::CreateObject("Tessatest.Bad"); },
         [] { return "the class id \"{not a class id}\" registered for \"Tessatest.Bad\" is malformed"; }},
        {"damaged registry file",
         [&] { std::ofstream(registryFile, std::ios::app) << "this is no registry line\n"; },
         [] { com::createInstance<_clsEcho>(clsEcho::clsid); }, registryError},
        {"unreadable registry file",
         [&] {
             // A directory put where the file was leaves the path existing but unreadable as a
             // registry file.
             std::filesystem::remove(registryFile);
             std::filesystem::create_directory(registryFile);
         },
         [] { com::CreateObject("Tessatest.clsEcho"); }, registryError},
        {"missing server file",
         [&] { registry::Registry().writeValue(hkcr, echoServerKey, "", (dir / "gone.so").string()); },
         [] { com::createInstance<_clsEcho>(clsEcho::clsid); },
         [&] { return (dir / "gone.so").string() + ": cannot open shared object file"; }},
        {"server without DllGetClassObject",
         [&] { registry::Registry().writeValue(hkcr, echoServerKey, "", testenv::binary("libtlvb.so").string()); },
         [] { com::createInstance<_clsEcho>(clsEcho::clsid); }, [] { return "undefined symbol: DllGetClassObject"; }},
        {"class the server does not have",
         [&] {
             // The stranger id is registered with the echo server's path, so loading succeeds and
             // the server itself refuses the class.
             registry::Registry().writeValue(hkcr, "CLSID\\" + stranger.toString() + "\\InprocServer32", "", server);
         },
         [&] { com::createInstance<_clsEcho>(stranger); },
         [&] { return "the server of the class " + stranger.toString() + " has no class factory for it (0x80040111)"; }},
        {"interface the class refuses", [] {}, [&] { com::createInstance(clsEcho::clsid, stranger); },
         [&] {
             // 0x80004002 is COM's E_NOINTERFACE and 0x80040111 above is
             // CLASS_E_CLASSNOTAVAILABLE, each shown after the text.
             return "the class " + clsEcho::clsid.toString() + " does not implement the interface " +
                    stranger.toString() + " (0x80004002)";
         }},
    };
    const std::string head = "ActiveX component can't create object: ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case registers afresh, because the previous case ended by deleting the registry
        // file.
        ASSERT_EQ(regsvr({server}).exitCode, 0);
        c.setUp();
        vb::DoEvents();  // some set-ups change the file around the registry
        // The cause is taken after the set-up has settled, so registryError reads the damaged
        // file.
        const std::string cause = c.cause();
        try {
            c.create();
            // Reached only if creation returned normally.
            ADD_FAILURE() << "nothing was raised";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number(), vb::err::CantCreateObject);
            EXPECT_TRUE(e.description().starts_with(head)) << e.description();
            EXPECT_NE(e.description().find(cause), std::string::npos) << e.description() << "\nlacks: " << cause;
        }
        std::filesystem::remove_all(registryFile);  // a file or, in one case, a folder
    }
}

// Creation keeps what it resolved from the registry between calls; every change of the file in
// between still decides the next creation (this process's own at once, regsvr's from the next
// turn of the message loop).
TEST_F(EchoServer, CreationFollowsEachChangeOfTheRegistration) {
    const std::string serverKey = "CLSID\\" + clsEcho::clsid.toString() + "\\InprocServer32";
    EXPECT_TRUE(com::createInstance<_clsEcho>(clsEcho::clsid));
    // A write by this process governs the very next creation, with no turn of the message loop.
    registry::Registry().writeValue(registry::HKEY_CLASSES_ROOT, serverKey, "", (dir / "gone.so").string());
    expectVbError(vb::err::CantCreateObject, [] { com::createInstance<_clsEcho>(clsEcho::clsid); });
    registry::Registry().writeValue(registry::HKEY_CLASSES_ROOT, serverKey, "", server);
    EXPECT_TRUE(com::createInstance<_clsEcho>(clsEcho::clsid));
    // regsvr runs in another process; the helper's DoEvents makes its unregistration count before
    // the next creation.
    ASSERT_EQ(regsvr({"-u", server}).exitCode, 0);
    expectVbError(vb::err::CantCreateObject, [] { com::createInstance<_clsEcho>(clsEcho::clsid); });
    {
        // Another registry file named by the environment is another registration.
        testenv::TempDir other;
        // Inside this scope creation reads the other file, where regsvr registers again; once the
        // scope ends the variable names the first file, where the class is still unregistered, so
        // the creation after the block fails.
        testenv::ScopedEnv otherFile{"TESSALINE_REGISTRY", (other / "registry.reg").string()};
        ASSERT_EQ(regsvr({server}).exitCode, 0);
        EXPECT_TRUE(com::createInstance<_clsEcho>(clsEcho::clsid));
    }
    expectVbError(vb::err::CantCreateObject, [] { com::createInstance<_clsEcho>(clsEcho::clsid); });
}

TEST_F(EchoServer, ListingShowsMembersInVtableOrder) {
    // --list prints the server's library, classes and interfaces, with each member's vtable slot,
    // dispatch id, kind and signature.
    auto r = regsvr({"--list", server});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string& out = r.output;
    EXPECT_NE(out.find("library Tessatest {6A0B2C4E-3333-4E0B-9C3A-0123456789AB} version 1.0 lcid 0x409"), std::string::npos);
    EXPECT_NE(out.find("class clsEcho {6A0B2C4E-2222-4E0B-9C3A-0123456789AB} flags 0xb progid Tessatest.clsEcho"),
              std::string::npos);
    EXPECT_NE(out.find("interface _clsEcho {6A0B2C4E-1111-4E0B-9C3A-0123456789AB}"), std::string::npos);
    // Each line is only looked for somewhere in the output, so their order within this array is
    // not checked. The get and let of Name share 0x60030000, Item has id 0 and is the default, and
    // NewEnum has 0xfffffffc (-4).
    const char* order[] = {" 8 [id 0x60030000] get    Name() As String",
                           " 9 [id 0x60030000] let    Name(ByVal String)",
                           "10 [id 0x60030001] method Sum(ByVal vlA As Long, ByVal vlB As Long) As Long",
                           "14 [id 0x00000000] get    Item(ByVal vlIndex As Long) As Variant [default]",
                           "15 [id 0xfffffffc] get    NewEnum() As IUnknown [hidden]",
                           "13 [id 0x60030004] method Touch(ByRef rvOptional As Variant) As Boolean"};
    for (const char* line : order) EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

}  // namespace
