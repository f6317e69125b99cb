#pragma once
// Text in Windows-1252, the code page company files written on Windows keep their text in, as
// UTF-8. Every byte maps to one character: 0x00-0x7F and 0xA0-0xFF to the code point of the same
// number, 0x80-0x9F to the code page's punctuation and letters (0x80 the euro sign ...). The five
// bytes it leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the
// same number, as Windows decodes them: no byte is lost, and the text converts back to its bytes.

#include <string>
#include <string_view>

namespace dao {

std::string windows1252ToUtf8(std::string_view text);

// `text` itself when it is valid UTF-8, else its Windows-1252 reading: a value that is not
// UTF-8 is taken as Windows-1252 text, decided per value.
std::string utf8OrWindows1252(std::string text);

}  // namespace dao
