// UTF-16 (WCHAR) <-> UTF-8 conversion for the layer's own use.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace QuorWin32 {

using WideString = std::basic_string<WCHAR>;

// The length of a NUL-terminated wide string, in WCHARs.
size_t WideLength(LPCWSTR text) noexcept;

// Strict conversions: unpaired surrogates or invalid UTF-8 give nullopt.
std::optional<std::string> ToUtf8(std::basic_string_view<WCHAR> text);
std::optional<WideString> ToWide(std::string_view text);

// A NUL-terminated wide argument as UTF-8; fails the export with
// ERROR_INVALID_NAME when the text is not valid UTF-16.
std::string NameToUtf8(LPCWSTR text);

}  // namespace QuorWin32
