/*
 * Checks that IsCharAlpha accepts letters of Latin, Greek, Cyrillic and CJK scripts, and rejects
 * digits, blanks, punctuation, NUL, a dash, a currency sign and a fraction.
 */
#include <gtest/gtest.h>

#include "shell/char_class.hpp"

namespace {

TEST(IsCharAlpha, LettersOfEveryScriptAndNothingElse) {
    for (char32_t c : {U'a', U'z', U'A', U'Z', U'é', U'ß', U'Ä', U'ñ', U'Ω', U'ж', U'中'})
        EXPECT_TRUE(shell::IsCharAlpha(c)) << static_cast<unsigned>(c);
    for (char32_t c : {U'0', U'9', U' ', U'\t', U'_', U'-', U',', U'@', U'\0', U'—', U'€', U'½'})
        EXPECT_FALSE(shell::IsCharAlpha(c)) << static_cast<unsigned>(c);
}

}  // namespace
