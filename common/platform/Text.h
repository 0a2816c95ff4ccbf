// Text conversion between UTF-8 and the platform's UTF-16 wide strings.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace Quor {

// The wide string of Win32 calls: std::wstring on Windows, std::u16string on
// the stand-in platform (WCHAR is a UTF-16 unit on both).
using WString = std::basic_string<WCHAR>;
using WStringView = std::basic_string_view<WCHAR>;

// Invalid input throws std::range_error("bad conversion").
WString Utf8ToWide(std::string_view text);
std::string WideToUtf8(WStringView text);

}  // namespace Quor
