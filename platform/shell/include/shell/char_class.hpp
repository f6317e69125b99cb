#pragma once
// The system's letter test. Texts are UTF-8 here, so a character is a code point and a letter
// is what Unicode calls one (as the C.UTF-8 locale classifies it), independent of the user's
// locale.

namespace shell {

bool IsCharAlpha(char32_t c) noexcept;

}  // namespace shell
