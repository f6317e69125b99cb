// The main of every GoogleTest executable but the Qt ones (tests/support/qt/qt_test_main.cpp).

#include <gtest/gtest.h>

#include "test_outcome.hpp"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return testenv::runAllTests();
}
