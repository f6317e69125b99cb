#pragma once
// Parameterised page tests take their cases from tables whose rows carry a name: the name
// generator below makes it the test's name, and each table's PrintTo (beside its row type)
// makes it what a failure prints, instead of the row's raw bytes.

#include <gtest/gtest.h>

#include <string>

namespace pagestest {

struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

}  // namespace pagestest
