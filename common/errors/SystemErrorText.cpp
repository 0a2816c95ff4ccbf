/*
 * Builds readable text for Win32 codes and HRESULTs from the system's message table.
 * HResultToString unpacks a failure and hands the low 16 bits to SystemErrorText when the facility
 * is Win32; other failures are printed as numbers. SystemErrorText in turn logs through LastError,
 * whose printer calls back into it, when freeing the system's buffer fails.
 */
#include "common/errors/SystemErrorText.h"

#include <cstdint>

#include "common/errors/LastError.h"
#include "common/logging/LogStream.h"
#include "common/platform/Text.h"

namespace Quor {

std::string SystemErrorText(DWORD code) noexcept {
  try {
    if (code == 0) return {};
    // The number goes in first, so a code the system has no message for still yields its decimal
    // value.
    std::string text = std::to_string(code);
    LPWSTR buffer = nullptr;
    // With ALLOCATE_BUFFER the buffer argument is really a pointer to the
    // pointer that receives the LocalAlloc'ed text.
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                      FORMAT_MESSAGE_ALLOCATE_BUFFER,
                                  nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                  reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    if (length != 0 && buffer) {
      std::string message;
      // The buffer belongs to this function, so a failed conversion must free it before the
      // exception goes on to the outer handler, which returns the fallback text.
      try {
        message = WideToUtf8(WStringView(buffer, length));
      } catch (...) {
        LocalFree(buffer);
        throw;
      }
      // LocalFree returns null on success and the handle itself on failure.
      if (LocalFree(buffer) != nullptr) {
        LogStream(LogLevel::Error, "LocalFree error: ") << LastError::Capture();
      }
      text += ' ';
      // Line breaks are dropped, not replaced by spaces: system messages usually end in CR LF,
      // which would otherwise split a log line.
      for (char c : message) {
        if (c != '\r' && c != '\n') text += c;
      }
    }
    return text;
  } catch (...) {
    return "Uknown Error";
  }
}

std::string HResultToString(HRESULT hr) noexcept {
  try {
    // Success is any non-negative value, not just 0: S_FALSE gives "HResult(Success, 1)".
    if (hr >= 0) return "HResult(Success, " + std::to_string(hr) + ")";
    const auto bits = static_cast<uint32_t>(hr);
    // The facility is the 11 bits 16 to 26. For 0x80070005 it is 7, FACILITY_WIN32, and low is 5,
    // so the text is that of Win32 error 5.
    const uint32_t facility = (bits >> 16) & 0x7FF;
    const uint32_t low = bits & 0xFFFF;
    if (facility == FACILITY_WIN32) return "HResult(" + SystemErrorText(low) + ")";
    std::string out = "HResult(";
    // Goes from the top bit down so the digits read in written order; the first is always 1 here,
    // because hr is negative.
    for (int bit = 31; bit >= 27; --bit) out += ((bits >> bit) & 1) ? '1' : '0';
    return out + " " + std::to_string(facility) + " " + std::to_string(low) + ")";
  } catch (...) {
    return "HRESULT_FAILURE";
  }
}

}  // namespace Quor
