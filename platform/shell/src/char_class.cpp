#include "shell/char_class.hpp"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace shell {

namespace {
locale_t unicodeLocale() {
    static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return loc;
}
}  // namespace

bool IsCharAlpha(char32_t c) noexcept {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const locale_t loc = unicodeLocale();
    // Without the Unicode locale only the ASCII letters are known.
    return loc && iswalpha_l(static_cast<wint_t>(c), loc) != 0;
}

}  // namespace shell
