#pragma once
// Names in the top-score rows are stored as Windows-1250 bytes (the Central European
// code page), so Czech names fit the 20 bytes of a row. These convert to and from UTF-8.

#include <string>
#include <string_view>

// Bytes without a character in the code page become U+FFFD.
std::string Cp1250ToUtf8(std::string_view bytes);

// Characters the code page lacks become "?". Invalid UTF-8 sequences also become "?".
std::string Utf8ToCp1250(std::string_view text);
