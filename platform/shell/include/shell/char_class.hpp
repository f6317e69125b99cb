#pragma once
// The system's letter test: texts are UTF-8 here, so a letter is a code point Unicode calls one (as
// the C.UTF-8 locale classifies it), whatever the user's locale.

namespace shell {

bool IsCharAlpha(char32_t c) noexcept;

}  // namespace shell
