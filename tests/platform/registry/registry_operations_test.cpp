// Keys and values through the public operations: names keep their first case, deletes and
// listings see implied keys, bad arguments are refused.

#include "temp_registry.hpp"

#include "vb/error.hpp"

using registry::Registry;
using registry::Root;
using Names = std::vector<std::string>;

namespace {

// rootFromHandle takes the handle as an unsigned 32-bit number. 0x80000000, 0x80000001 and
// 0x80000002 give ClassesRoot, CurrentUser and LocalMachine, and other values such as 0x80000003
// or 0 give nullopt rather than an error.
TEST(RegistryRoots, HandleValuesMapToRoots) {
    EXPECT_EQ(registry::rootFromHandle(0x80000000u), Root::ClassesRoot);
    EXPECT_EQ(registry::rootFromHandle(0x80000001u), Root::CurrentUser);
    EXPECT_EQ(registry::rootFromHandle(0x80000002u), Root::LocalMachine);
    // The signed 32-bit form a Long carries.
    EXPECT_EQ(registry::rootFromHandle(static_cast<std::uint32_t>(std::int32_t{-2147483646})), Root::LocalMachine);
    EXPECT_EQ(registry::rootFromHandle(0x80000003u), std::nullopt);
    EXPECT_EQ(registry::rootFromHandle(0), std::nullopt);
    // rootName turns the handle constant back into the name that the file's section headers use.
    EXPECT_EQ(registry::rootName(registry::HKEY_LOCAL_MACHINE), "HKEY_LOCAL_MACHINE");
}

// Names match without regard to case, but a key or value keeps the spelling of its first write:
// the later SOFTWARE\\FOO and software\\foo writes land in Software\\Foo.
TEST_F(TempRegistryTest, NamesKeepTheCaseFirstWritten) {
    Registry reg(file_);
    reg.writeValue(Root::LocalMachine, "Software\\Foo", "Name", "1");
    reg.writeValue(Root::LocalMachine, "SOFTWARE\\FOO\\Bar", "x", "2");
    // This write replaces the data of Name, 1 becoming 3, and the value is still spelled Name, not
    // NAME.
    reg.writeValue(Root::LocalMachine, "software\\foo", "NAME", "3");
    EXPECT_EQ(reg.subkeys(Root::LocalMachine, "SOFTWARE"), Names{"Foo"});
    EXPECT_EQ(reg.subkeys(Root::LocalMachine, "software\\foo"), Names{"Bar"});
    EXPECT_EQ(reg.valueNames(Root::LocalMachine, "software\\FOO"), Names{"Name"});
    EXPECT_EQ(reg.readValue(Root::LocalMachine, "Software\\Foo", "name"), "3");
    // Letters beyond ASCII fold as well: the registry folds names as the system folds all text.
    reg.writeValue(Root::LocalMachine, "Zo\xC3\xAB", "\xC3\x91" "ame", "4");  // Zoë, Ñame
    // Folding makes this write land in the key and value written just above, so the root still
    // lists two keys and the read gives 5.
    reg.writeValue(Root::LocalMachine, "ZO\xC3\x8B", "\xC3\xB1" "AME", "5");  // ZOË, ñAME
    EXPECT_EQ(reg.subkeys(Root::LocalMachine, ""), (Names{"Software", "Zo\xC3\xAB"}));
    EXPECT_EQ(reg.valueNames(Root::LocalMachine, "zo\xC3\xAB"), Names{"\xC3\x91" "ame"});
    EXPECT_EQ(reg.readValue(Root::LocalMachine, "Zo\xC3\xAB", "\xC3\xB1" "ame"), "5");
}

TEST_F(TempRegistryTest, ListingsAreOrderedAndSkipGrandchildren) {
    Registry reg(file_);
    reg.writeValue(Root::CurrentUser, "P\\b\\deep\\er", "v", "1");
    reg.writeValue(Root::CurrentUser, "P\\Alpha", "z", "1");
    reg.writeValue(Root::CurrentUser, "P\\Alpha", "", "d");
    reg.writeValue(Root::CurrentUser, "P\\Alpha", "a", "1");
    reg.writeValue(Root::CurrentUser, "P\\b-c", "v", "1");
    reg.writeValue(Root::CurrentUser, "Pa", "v", "1");
    // b was written first yet follows Alpha, so subkeys come back sorted. The grandchild deep is
    // left out, and Pa, which shares P's text but not its path, is no child of P.
    EXPECT_EQ(reg.subkeys(Root::CurrentUser, "P"), (Names{"Alpha", "b", "b-c"}));
    // Value names keep the order of their first write, with the default value, named by the empty
    // string, in its own place.
    EXPECT_EQ(reg.valueNames(Root::CurrentUser, "P\\Alpha"), (Names{"z", "", "a"}));
    // A key that does not exist lists as empty rather than raising an error.
    EXPECT_EQ(reg.subkeys(Root::CurrentUser, "Missing"), Names{});
    EXPECT_EQ(reg.valueNames(Root::CurrentUser, "Missing"), Names{});
}

TEST_F(TempRegistryTest, KeysImpliedByDescendantsExist) {
    writeFile("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Only\\Deep\\Key]\n\"v\"=\"1\"\n");
    Registry reg(file_);
    // The empty path names the root itself, which exists here because a section lies under it.
    EXPECT_TRUE(reg.keyExists(Root::CurrentUser, ""));
    EXPECT_TRUE(reg.keyExists(Root::CurrentUser, "only"));
    EXPECT_TRUE(reg.keyExists(Root::CurrentUser, "Only\\Deep\\KEY"));
    // Matching goes by whole path components: Dee is a prefix of Deep but names no key.
    EXPECT_FALSE(reg.keyExists(Root::CurrentUser, "Only\\Dee"));
    EXPECT_FALSE(reg.keyExists(Root::LocalMachine, "Only"));
    EXPECT_EQ(reg.subkeys(Root::CurrentUser, "ONLY"), Names{"Deep"});
    // A new key under an implied one takes the spelling already in the file.
    reg.writeValue(Root::CurrentUser, "ONLY\\other", "v", "2");
    EXPECT_EQ(reg.subkeys(Root::CurrentUser, ""), Names{"Only"});
}

TEST_F(TempRegistryTest, DeleteValueAndKeyTree) {
    Registry reg(file_);
    reg.writeValue(Root::CurrentUser, "A\\B\\C", "v", "1");
    reg.writeValue(Root::CurrentUser, "A\\B", "", "d");
    reg.writeValue(Root::CurrentUser, "A\\Bx", "v", "1");

    // deleteValue reports whether it removed anything. It is true the first time, and false when
    // the value is already gone or the key is missing, with no error.
    EXPECT_TRUE(reg.deleteValue(Root::CurrentUser, "a\\b", ""));
    EXPECT_FALSE(reg.deleteValue(Root::CurrentUser, "a\\b", ""));
    EXPECT_FALSE(reg.deleteValue(Root::CurrentUser, "No\\Key", "v"));
    EXPECT_EQ(reg.readValue(Root::CurrentUser, "A\\B", ""), std::nullopt);
    EXPECT_TRUE(reg.keyExists(Root::CurrentUser, "A\\B"));

    // deleteKey removes the whole subtree, A\\B\\C included. It leaves the sibling A\\Bx, whose
    // name only starts the same, and the parent A.
    EXPECT_TRUE(reg.deleteKey(Root::CurrentUser, "a\\B"));
    EXPECT_FALSE(reg.keyExists(Root::CurrentUser, "A\\B"));
    EXPECT_FALSE(reg.keyExists(Root::CurrentUser, "A\\B\\C"));
    EXPECT_EQ(reg.readValue(Root::CurrentUser, "A\\Bx", "v"), "1");
    EXPECT_TRUE(reg.keyExists(Root::CurrentUser, "A"));
    EXPECT_FALSE(reg.deleteKey(Root::CurrentUser, "A\\B"));
}

// Each refused argument raises 5 with source Registry before anything is written, so the file is
// never created.
TEST_F(TempRegistryTest, BadArgumentsRaiseFive) {
    Registry reg(file_);
    auto expectInvalid = [](auto&& call) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number(), 5);
            EXPECT_EQ(e.source(), "Registry");
        }
    };
    expectInvalid([&] { reg.deleteKey(Root::CurrentUser, "\\"); });
    expectInvalid([&] { reg.writeValue(static_cast<Root>(7), "A", "v", "x"); });
    expectInvalid([&] { reg.writeValue(Root::CurrentUser, "A\nB", "v", "x"); });
    expectInvalid([&] { reg.writeValue(Root::CurrentUser, "A", "v\n", "x"); });
    // Data with a line break is written as hex(1), which needs valid UTF-8, so data holding both a
    // line break and the byte 0xFF is refused.
    expectInvalid([&] { reg.writeValue(Root::CurrentUser, "A", "v", "bad \xFF utf-8\n"); });
    EXPECT_FALSE(std::filesystem::exists(file_));
}

}  // namespace

namespace {

// apply runs the steps in the order they were added, so each step sees the ones before it. Old
// goes together with Old\\Sub, written earlier, and the default value of Lib.Class is written and
// then deleted through a differently cased name.
TEST_F(TempRegistryTest, ChangesApplyTogetherInOrder) {
    Registry reg(file_);
    reg.writeValue(Root::ClassesRoot, "Old\\Sub", "v", "1");
    registry::Changes changes;
    changes.writeValue(Root::ClassesRoot, "CLSID\\{1}", "", "Lib.Class");
    changes.writeValue(Root::ClassesRoot, "CLSID\\{1}\\InprocServer32", "", "/lib/x.so");
    changes.deleteKey(Root::ClassesRoot, "Old");
    changes.writeValue(Root::ClassesRoot, "Lib.Class", "", "gone");
    changes.deleteValue(Root::ClassesRoot, "lib.class", "");
    reg.apply(changes);
    EXPECT_EQ(reg.readValue(Root::ClassesRoot, "clsid\\{1}\\inprocserver32", ""), "/lib/x.so");
    EXPECT_FALSE(reg.keyExists(Root::ClassesRoot, "Old"));
    // The key stays after its only value is deleted.
    EXPECT_TRUE(reg.keyExists(Root::ClassesRoot, "Lib.Class"));
    EXPECT_EQ(reg.readValue(Root::ClassesRoot, "Lib.Class", ""), std::nullopt);
}

// Steps that find nothing to delete, and an empty batch, do not create the file.
TEST_F(TempRegistryTest, ChangesThatChangeNothingLeaveTheFileAlone) {
    registry::Changes changes;
    changes.deleteKey(Root::CurrentUser, "Missing");
    changes.deleteValue(Root::CurrentUser, "Missing", "v");
    Registry(file_).apply(changes);
    Registry(file_).apply(registry::Changes());
    EXPECT_FALSE(std::filesystem::exists(file_));
}

}  // namespace
