// Late-bound calls bind their arguments to a member's parameters: by value, by read-only
// reference and by reference, converting as the runtime converts. The member sees the values
// passed; the caller's arguments change only where a parameter is by reference; results
// (long texts included) arrive whole.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/create.hpp"
#include "com/object.hpp"
#include "vb_error_matchers.hpp"

#define BINDER_MEMBERS(X)                                                                           \
    X(METHOD, Take, std::string, NONE, (std::string, vsByValue), (const std::string&, vsByConst), \
      (const vb::Variant&, vvByConst), (std::string&, rsByRef))                                      \
    X(GET, Text, vb::Variant, NONE)                                                                  \
    X(LET, Text, void, NONE, (const vb::Variant&, vData))                                            \
    X(METHOD, Maybe, bool, NONE, (const vb::Variant&, vvMaybe, OPTIONAL))                           \
    X(METHOD, Join, std::string, NONE, (const vb::Variant&, v1), (const vb::Variant&, v2),          \
      (vb::Variant, v3), (const vb::Variant&, v4), (std::string, v5), (vb::Variant&, v6, OPTIONAL))

struct _clsBinder;
COM_INTERFACE(_clsBinder, "{6A0B2C4E-4444-4E0B-9C3A-0123456789AB}", BINDER_MEMBERS)

namespace {

using testenv::expectVbError;

class BinderImpl final : public com::Object<BinderImpl, _clsBinder> {
public:
    std::vector<vb::Variant> seen;

    std::string Take(std::string byValue, const std::string& byConst, const vb::Variant& variant,
                     std::string& byRef) override {
        seen = {byValue, byConst, variant, byRef};
        byValue += "!";  // the member's own copy: the caller's argument stays as it was
        byRef = "out:" + byRef;
        return byValue + "|" + byConst + "|" + byRef;
    }
    vb::Variant get_Text() override { return text_; }
    void let_Text(const vb::Variant& v) override { text_ = v; }
    bool Maybe(const vb::Variant& v) override { return v.isMissing(); }
    std::string Join(const vb::Variant& a, const vb::Variant& b, vb::Variant c, const vb::Variant& d, std::string e,
                     vb::Variant& f) override {
        return a.text() + b.text() + c.text() + d.text() + e + (f.isMissing() ? std::string("-") : f.text());
    }

private:
    vb::Variant text_;
};

const std::string kLong = "a text well beyond any short-string buffer";

TEST(LateBoundArguments, BindByValueByReadOnlyReferenceAndByReference) {
    struct Case {
        std::vector<vb::Variant> args;
        std::vector<vb::Variant> seen;      // what the member saw; empty when it is not reached
        std::vector<vb::Variant> after;     // the caller's arguments afterwards
        std::string result;
        int32_t error;                      // 0: none
    };
    const vb::Variant nothing{static_cast<com::IDispatch*>(nullptr)};  // an Object holding Nothing
    const Case cases[] = {
        {{kLong, kLong + "2", kLong + "3", kLong + "4"},
         {kLong, kLong + "2", kLong + "3", kLong + "4"},
         {kLong, kLong + "2", kLong + "3", "out:" + kLong + "4"},
         kLong + "!|" + kLong + "2|out:" + kLong + "4",
         0},
        {{42, 7.5, vb::Null, true}, {"42", "7.5", vb::Null, "True"}, {42, 7.5, vb::Null, "out:True"}, "42!|7.5|out:True", 0},
        {{"", int16_t{3}, vb::Variant(), ""}, {"", "3", vb::Variant(), ""}, {"", int16_t{3}, vb::Variant(), "out:"}, "!|3|out:", 0},
        {{vb::Null, "b", "c", "d"}, {}, {vb::Null, "b", "c", "d"}, "", vb::err::InvalidUseOfNull},
        {{"a", vb::Null, "c", "d"}, {}, {"a", vb::Null, "c", "d"}, "", vb::err::InvalidUseOfNull},
        // Two arguments that cannot be converted: the first one's error is the one raised.
        {{vb::Null, nothing, "c", "d"}, {}, {vb::Null, nothing, "c", "d"}, "", vb::err::InvalidUseOfNull},
        {{nothing, vb::Null, "c", "d"}, {}, {nothing, vb::Null, "c", "d"}, "", vb::err::TypeMismatch},
        {{"a", "b", "c"}, {}, {"a", "b", "c"}, "", vb::err::ArgumentNotOptional},
        {{"a", "b", "c", "d", "e"}, {}, {"a", "b", "c", "d", "e"}, "", 450},
    };
    for (const auto& c : cases) {
        auto binder = com::make<BinderImpl>();
        std::vector<vb::Variant> args = c.args;
        if (c.error) {
            expectVbError(c.error, [&] { com::call(binder.get(), "take", args); });
        } else {
            EXPECT_EQ(com::call(binder.get(), "Take", args), vb::Variant(c.result)) << c.result;
        }
        EXPECT_EQ(binder->seen, c.seen) << c.result;
        EXPECT_EQ(args, c.after) << c.result;
    }
}

TEST(LateBoundArguments, PropertiesAndOptionalsCarryTheirValues) {
    auto binder = com::make<BinderImpl>();
    const vb::Variant values[] = {vb::Variant(kLong), vb::Variant(), vb::Null, vb::Variant(int32_t{-7}), vb::Variant(2.5),
                                  vb::Variant(true)};
    for (const auto& v : values) {
        com::let(binder.get(), "TEXT", v);
        EXPECT_EQ(com::get(binder.get(), "text"), v);
        EXPECT_EQ(com::call(binder.get(), "Text"), v);  // a call of a property reads it
    }
    EXPECT_TRUE(com::call(binder.get(), "Maybe").toBool());
    EXPECT_FALSE(com::call(binder.get(), "Maybe", {kLong}).toBool());
    EXPECT_FALSE(com::call(binder.get(), "Maybe", {vb::Variant()}).toBool());
}

// More arguments than fit the stack buffer of a late-bound call still arrive, in order.
TEST(LateBoundArguments, ManyArgumentsArriveInOrder) {
    auto binder = com::make<BinderImpl>();
    EXPECT_EQ(com::call(binder.get(), "Join", {"a", 2, kLong, vb::Null, 5.5, "f"}).toString(), "a2" + kLong + "5.5f");
    EXPECT_EQ(com::call(binder.get(), "Join", {"a", "b", "c", "d", "e"}).toString(), "abcde-");
    expectVbError(450, [&] { com::call(binder.get(), "Join", {1, 2, 3, 4, 5, 6, 7}); });
    expectVbError(vb::err::ArgumentNotOptional, [&] { com::call(binder.get(), "Join", {1, 2, 3, 4}); });
    EXPECT_EQ(com::call(binder.get(), "Take", {1, 2, 3, 4}).toString(), "1!|2|out:4");
    EXPECT_EQ(binder->seen, (std::vector<vb::Variant>{"1", "2", 3, "4"}));
}

}  // namespace
