#pragma once
// Checking that a call raises a particular runtime error.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "vb/error.hpp"

namespace testenv {

// Runs `f` and expects a vb::Error with this number (and, when given, exactly this source
// and description).
inline void expectVbError(int32_t number, const std::function<void()>& f, const std::string& source = "",
                          const std::string& description = "") {
    try {
        f();
        ADD_FAILURE() << "expected error " << number << ", nothing was raised";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), number) << e.source() << ": " << e.description();
        if (!source.empty()) {
            EXPECT_EQ(e.source(), source);
        }
        if (!description.empty()) {
            EXPECT_EQ(e.description(), description);
        }
    }
}

}  // namespace testenv
