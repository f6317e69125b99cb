/*
 * Checks that standard error numbers carry their standard descriptions and raise with source
 * "Tessadeck", and that trapped appends its label to the source of whatever escapes its body.
 * Nested trapped calls stack labels innermost first. Other exceptions become runtime errors:
 * bad_alloc raises 7 and runtime_error raises 5 carrying its message. A body that returns a value
 * passes it through.
 */
#include <gtest/gtest.h>

#include <new>

#include "vb/error.hpp"
#include "vb_error_matchers.hpp"

namespace {

using testenv::expectVbError;

TEST(Error, StandardTexts) {
    struct Case {
        int32_t number;
        const char* text;
    };
    const Case cases[] = {{5, "Invalid procedure call or argument"},
                          {6, "Overflow"},
                          {9, "Subscript out of range"},
                          {13, "Type mismatch"},
                          {91, "Object variable or With block variable not set"},
                          {94, "Invalid use of Null"},
                          {429, "ActiveX component can't create object"},
                          {457, "This key is already associated with an element of this collection"}};
    for (const auto& c : cases) {
        EXPECT_STREQ(vb::standardDescription(c.number), c.text);
        expectVbError(c.number, [&] { vb::raise(c.number); }, "Tessadeck", c.text);
    }
}

TEST(Error, LabelsPileUpInnermostFirst) {
    // The inner label joins the source "DAO.Database" first and the outer one after it, while the
    // description "Syntax" stays unchanged.
    auto inner = [] { return vb::trapped(" (clsCardsColl.Refresh)", [] { vb::RaiseError(3075, "DAO.Database", "Syntax"); }); };
    auto outer = [&] { vb::trapped(" (clsCards.Delete)", inner); };
    expectVbError(3075, outer, "DAO.Database (clsCardsColl.Refresh) (clsCards.Delete)", "Syntax");
}

TEST(Error, ForeignFailuresBecomeRuntimeErrors) {
    expectVbError(7, [] { vb::trapped(" (x.y)", [] { throw std::bad_alloc(); }); }, "Tessadeck (x.y)");
    expectVbError(5, [] { vb::trapped(" (x.y)", [] { throw std::runtime_error("disk on fire"); }); },
                  "Tessadeck (x.y)", "disk on fire");
    // A value-returning trapped body passes its result through.
    EXPECT_EQ(vb::trapped(" (x.y)", [] { return 42; }), 42);
}

}  // namespace
