// Conversion between UTF-8 text (file names on Linux) and UTF-16 code units (the wide text of
// the file formats that store paths).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quil {

// None when the text is not valid UTF-8 (a Linux file name may be any bytes).
std::optional<std::u16string> Utf8ToUtf16(std::string_view text);
// None when the units are not valid UTF-16 (an unpaired surrogate).
std::optional<std::string> Utf16ToUtf8(std::u16string_view units);

}  // namespace quil
