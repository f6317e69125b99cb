// A table declared on the frame the way the workspace tables will be: Null refused, an
// explicit SELECT list, key left out of INSERT and UPDATE and read back after Add, rows keyed
// for Item by text, the current key selecting the row, and a yield per row.

#include <gtest/gtest.h>

#include "collection_frame.hpp"
#include "com/create.hpp"
#include "fake_dao.hpp"
#include "tessadeck/table_members.hpp"
#include "vb/hooks.hpp"
#include "vb_error_matchers.hpp"

#define TESTTAGS_COLUMNS(C, X)        \
    C(X, TagID, NonNullNumber)        \
    C(X, TagText, NonNullText)        \
    C(X, Locked, NonNullText)

#define CLSTESTTAGS_MEMBERS(X) TESSADECK_RECORD_MEMBERS(X, TESTTAGS_COLUMNS)
COM_INTERFACE(_clsTestTags, "{7D0C3B11-0001-4C1E-9A00-5E1D0C0FFEE1}", CLSTESTTAGS_MEMBERS)
#define CLSTESTTAGSCOLL_MEMBERS(X) TESSADECK_COLLECTION_MEMBERS(X, _clsTestTags, roTestTags, const vb::Variant&)
COM_INTERFACE(_clsTestTagsColl, "{7D0C3B11-0002-4C1E-9A00-5E1D0C0FFEE1}", CLSTESTTAGSCOLL_MEMBERS)

namespace {

using namespace tessadeck;

struct TagsCol {
    enum : int { TESTTAGS_COLUMNS(TESSADECK_COLUMN_INDEX, _) };
};
constexpr frame::Column kTagsColumns[] = {TESTTAGS_COLUMNS(TESSADECK_COLUMN, clsTestTags)};
constexpr int kWritten[] = {TagsCol::TagText, TagsCol::Locked};

const frame::TableDecl& tagsDecl() {
    static const frame::TableDecl decl{
        .table = "Tags",
        .columns = kTagsColumns,
        .connect = &openMyobConnection,
        .updateKey = TagsCol::TagID,
        .updateKeyValue = frame::KeyValue::Current,
        .updateLabel = " (clsTestTags.Update)",
        .collectionKey = TagsCol::TagID,
        .labels = TESSADECK_COLLECTION_LABELS(clsTestTagsColl, clsTestTags),
        .insertOrder = kWritten,
        .updateOrder = kWritten,
        .selectList = "TagID, TagText, Locked ",
        .yieldPerRow = true,
        .readBackKey = "SELECT MAX(TagID) FROM Tags",
    };
    return decl;
}

TESSADECK_RECORD_CLASS(TagsRecord, _clsTestTags, TESTTAGS_COLUMNS, TagsCol, tagsDecl())
TESSADECK_COLLECTION_CLASS(TagsCollection, _clsTestTagsColl, TagsRecord, _clsTestTags, const vb::Variant&, tagsDecl())

// The same table declared a second time: its records are another class of the same interface.
const frame::TableDecl& otherTagsDecl() {
    static const frame::TableDecl decl = tagsDecl();
    return decl;
}
TESSADECK_RECORD_CLASS(OtherTagsRecord, _clsTestTags, TESTTAGS_COLUMNS, TagsCol, otherTagsDecl())

// A decl whose columns are listed in another order than its record class's properties: the
// class's column indexes are not the decl's, so the frame must go by property name.
constexpr frame::Column kReorderedColumns[] = {kTagsColumns[TagsCol::Locked], kTagsColumns[TagsCol::TagID],
                                               kTagsColumns[TagsCol::TagText]};
constexpr int kReorderedWritten[] = {2, 0};  // TagText, Locked
const frame::TableDecl& reorderedDecl() {
    static const frame::TableDecl decl = [] {
        frame::TableDecl d = tagsDecl();
        d.columns = kReorderedColumns;
        d.updateKey = 1;
        d.collectionKey = 1;
        d.insertOrder = kReorderedWritten;
        d.updateOrder = kReorderedWritten;
        return d;
    }();
    return decl;
}
TESSADECK_RECORD_CLASS(ReorderedRecord, _clsTestTags, TESTTAGS_COLUMNS, TagsCol, reorderedDecl())
TESSADECK_COLLECTION_CLASS(ReorderedCollection, _clsTestTagsColl, ReorderedRecord, _clsTestTags, const vb::Variant&,
                           reorderedDecl())

using testenv::expectVbError;

class FrameDeclaration : public ::testing::Test {
protected:
    void SetUp() override {
        fakedao::reset();
        vb::setDoEventsHook([this] { ++yields; });
    }
    void TearDown() override { vb::setDoEventsHook({}); }
    int yields = 0;
};

TEST_F(FrameDeclaration, RefusesNullWith94AndItsLabels) {
    auto tag = com::make<TagsRecord>();
    expectVbError(94, [&] { tag->let_TagText(vb::Null); }, "frmFields.TagText (clsTestTags.TagText)",
                  "Invalid use of Null");
}

TEST_F(FrameDeclaration, ReadsItsOwnColumnListYieldingPerRow) {
    fakedao::script().results["SELECT TagID, TagText, Locked FROM Tags "] = {
        {"TagID", "TagText", "Locked"}, {{1, "Home", vb::Null}, {vb::Null, "Work", "NO"}}};
    auto tags = com::make<TagsCollection>();
    tags->Refresh();
    EXPECT_EQ(yields, 2);
    ASSERT_EQ(tags->get_Count(), 2);
    EXPECT_EQ(tags->get_Item(vb::Variant("1"))->get_Locked(), vb::Variant(""));  // Null text reads as ""
    EXPECT_TRUE(tags->get_Item(vb::Variant(2))->get_TagID().isEmpty());            // Null number is not read
}

TEST_F(FrameDeclaration, AddReadsTheNewKeyBackAndUpdateUsesTheCurrentKey) {
    fakedao::script().results["SELECT MAX(TagID) FROM Tags"] = {{"Expr1000"}, {{6}}};
    auto tags = com::make<TagsCollection>();
    com::ComPtr<_clsTestTags> tag = com::make<TagsRecord>()->self();
    tag->let_TagText("Head's Office");
    tag->let_Locked("NO");
    EXPECT_TRUE(tags->Add(tag));
    EXPECT_EQ(tag->get_TagID(), vb::Variant(6));
    EXPECT_EQ(tags->get_Item(vb::Variant("6")), tag);
    tag->Update();
    EXPECT_EQ(fakedao::sent(), (std::vector<std::string>{
                                   "INSERT INTO Tags (TagText, Locked) VALUES('Head''s Office', 'NO')",
                                   "SELECT MAX(TagID) FROM Tags",
                                   "UPDATE Tags SET TagText = 'Head''s Office', Locked = 'NO'  WHERE 1 = 1 AND TagID = 6 "}));
}

// Adds a record of class `Record` with text values to a new `Collection`, and checks what was
// sent, the key read back and the key the record is held under.
template <class Collection, class Record>
void expectAddWrites(const char* name) {
    SCOPED_TRACE(name);
    fakedao::reset();
    fakedao::script().results["SELECT MAX(TagID) FROM Tags"] = {{"Expr1000"}, {{6}}};
    auto tags = com::make<Collection>();
    com::ComPtr<_clsTestTags> tag = com::make<Record>()->self();
    tag->let_TagText("Head's Office");
    tag->let_Locked("NO");
    EXPECT_TRUE(tags->Add(tag));
    EXPECT_EQ(tag->get_TagID(), vb::Variant(6));
    EXPECT_EQ(tags->get_Item(vb::Variant("6")), tag);
    EXPECT_EQ(fakedao::sent(), (std::vector<std::string>{"INSERT INTO Tags (TagText, Locked) VALUES('Head''s Office', 'NO')",
                                                          "SELECT MAX(TagID) FROM Tags"}));
}

// Add writes a record of the collection's own class through its state, and any other record
// of the interface by property name: the statement, the key read back and the held key are
// the same either way.
TEST_F(FrameDeclaration, AddWritesEveryClassOfRecordAlike) {
    EXPECT_TRUE(frame::propertiesAreColumns<TagsRecord>(tagsDecl()));
    EXPECT_FALSE(frame::propertiesAreColumns<TagsRecord>(otherTagsDecl()));
    EXPECT_FALSE(frame::propertiesAreColumns<ReorderedRecord>(reorderedDecl()));

    expectAddWrites<TagsCollection, TagsRecord>("own class");
    expectAddWrites<TagsCollection, OtherTagsRecord>("another class of the interface");
    expectAddWrites<ReorderedCollection, ReorderedRecord>("a decl listing its columns in another order");
}

// What a step did: its value, or its error's number, source and description.
struct Outcome {
    vb::Variant value;
    int32_t number = 0;
    std::string source, description;
    bool operator==(const Outcome&) const = default;
};
template <class F>
Outcome outcomeOf(F&& step) {
    try {
        return Outcome{step()};
    } catch (const vb::Error& e) {
        return Outcome{{}, e.number(), e.source(), e.description()};
    }
}

// Lets and gets every name (any letter case, and a name no property has) with every kind of
// value on two records of class `Record`: one through frame::propertyLet / propertyGet with its
// state where columnStateOf gives one, the other by name. Both must end alike, step by step.
template <class Record>
void expectStateAccessAsByName(const char* name, bool throughState) {
    SCOPED_TRACE(name);
    const std::string_view names[] = {"TagID", "tagtext", "LOCKED", "NoSuchProperty"};
    const vb::Variant values[] = {vb::Variant(int32_t{7}), vb::Variant("Home"), vb::Variant(vb::Null), vb::Variant(""),
                                  vb::Variant("12x")};
    com::ComPtr<_clsTestTags> viaState = com::make<Record>()->self();
    com::ComPtr<_clsTestTags> byName = com::make<Record>()->self();
    frame::RecordState* const state = frame::columnStateOf<Record>(viaState.get());
    EXPECT_EQ(state != nullptr, throughState);
    for (const std::string_view property : names) {
        const int column = frame::columnNamed(Record::propertyDecl(), property);
        for (const vb::Variant& value : values) {
            const Outcome let = outcomeOf([&] {
                frame::propertyLet(viaState.get(), state, column, property, value);
                return vb::Variant();
            });
            const Outcome letByName = outcomeOf([&] {
                com::let(byName.get(), property, value);
                return vb::Variant();
            });
            EXPECT_EQ(let, letByName) << property << " <- " << value.text();
            EXPECT_EQ(outcomeOf([&] { return frame::propertyGet(viaState.get(), state, column, property); }),
                      outcomeOf([&] { return com::get(byName.get(), property); }))
                << property << " after " << value.text();
        }
    }
}

// A record whose properties are its decl's columns is read and written through its state, any
// other by name; either way every let and get ends as the late-bound one does.
TEST_F(FrameDeclaration, PropertiesThroughTheStateAreThePropertiesByName) {
    EXPECT_EQ(frame::columnNamed(tagsDecl(), "tagTEXT"), TagsCol::TagText);
    EXPECT_EQ(frame::columnNamed(tagsDecl(), "TagTex"), -1);
    EXPECT_EQ(frame::columnStateOf<TagsRecord>(nullptr), nullptr);
    com::ComPtr<_clsTestTags> other = com::make<OtherTagsRecord>()->self();
    EXPECT_EQ(frame::columnStateOf<TagsRecord>(other.get()), nullptr) << "another class of the interface";

    expectStateAccessAsByName<TagsRecord>("own class", true);
    expectStateAccessAsByName<OtherTagsRecord>("the own class of a copied decl", true);
    expectStateAccessAsByName<ReorderedRecord>("a decl listing its columns in another order", false);
}

}  // namespace
