// Runs the GoogleTest cases inside a QApplication on Qt's offscreen platform, so the tests
// need no display and never meet a real pointer or keyboard.

#include <QApplication>
#include <QByteArray>

#include <gtest/gtest.h>

#include "test_outcome.hpp"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return testenv::runAllTests();
}
