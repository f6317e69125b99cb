#pragma once
// Text in Windows-1252, the code page that company files written on Windows keep their text
// in, as UTF-8. Every byte maps to one character: 0x00-0x7F and 0xA0-0xFF to the code point of
// the same number, 0x80-0x9F to the code page's punctuation and letters (0x80 the euro sign,
// 0x96 the en dash ...). The five bytes the code page leaves undefined, 0x81, 0x8D, 0x8F, 0x90
// and 0x9D, map to the control characters of the same number (U+0081 ...), as Windows itself
// decodes them: no byte is lost, and the text converts back to the very bytes it came from.

#include <string>
#include <string_view>

namespace dao {

std::string windows1252ToUtf8(std::string_view text);

// `text` itself when it is valid UTF-8, else its Windows-1252 reading: a value that is not
// UTF-8 is taken as Windows-1252 text, decided per value.
std::string utf8OrWindows1252(std::string text);

}  // namespace dao
