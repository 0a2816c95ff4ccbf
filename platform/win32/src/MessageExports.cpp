// FormatMessageW, LocalAlloc, LocalFree.
#include <windows.h>

#include <cstring>

#include "AllocationRegistry.h"
#include "MessageTable.h"
#include "Win32Error.h"
#include "WideText.h"

using namespace QuorWin32;

namespace {

constexpr DWORD kKnownFlags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                              FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM |
                              0xFFu /* FORMAT_MESSAGE_MAX_WIDTH_MASK */;

// Only the system table exists here, and it is English: the neutral and
// user/system default languages resolve to it, so does any English dialect.
bool EnglishOrDefault(DWORD language) {
  WORD primary = PRIMARYLANGID(language);
  return language <= 0xFFFF && (primary == LANG_NEUTRAL || primary == LANG_ENGLISH);
}

}  // namespace

extern "C" {

WINBASEAPI DWORD WINAPI FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                                       LPWSTR lpBuffer, DWORD nSize, void* Arguments) {
  (void)lpSource;
  (void)Arguments;  // the layer's texts have no inserts
  return Guarded<DWORD>(0, [&]() -> DWORD {
    if ((dwFlags & ~kKnownFlags) != 0 || !(dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) ||
        (dwFlags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE)) || !lpBuffer) {
      Fail(ERROR_INVALID_PARAMETER);
    }
    if (!EnglishOrDefault(dwLanguageId)) Fail(ERROR_RESOURCE_LANG_NOT_FOUND);
    const char* text = MessageText(dwMessageId);
    if (!text) Fail(ERROR_MR_MID_NOT_FOUND);
    // System messages end with a line break, as the Windows ones do; callers
    // that want one line strip it.
    auto wide = ToWide(std::string(text) + "\r\n");
    if (!wide) Fail(ERROR_GEN_FAILURE);
    const DWORD length = static_cast<DWORD>(wide->size());
    if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
      // lpBuffer is really an LPWSTR* that receives a LocalAlloc'd buffer of
      // at least nSize characters.
      DWORD chars = length + 1 > nSize ? length + 1 : nSize;
      auto* block = static_cast<WCHAR*>(AllocationRegistry::local().allocate(chars * sizeof(WCHAR), true));
      std::memcpy(block, wide->c_str(), (length + 1) * sizeof(WCHAR));
      *reinterpret_cast<LPWSTR*>(lpBuffer) = block;
      return length;
    }
    if (nSize < length + 1) Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(lpBuffer, wide->c_str(), (length + 1) * sizeof(WCHAR));
    return length;
  });
}

WINBASEAPI HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes) {
  return Guarded<HLOCAL>(nullptr, [&]() -> HLOCAL {
    // Movable blocks need LocalLock, which nothing here uses.
    if ((uFlags & ~(LMEM_FIXED | LMEM_ZEROINIT)) != 0) Fail(ERROR_INVALID_PARAMETER);
    return AllocationRegistry::local().allocate(uBytes, (uFlags & LMEM_ZEROINIT) != 0);
  });
}

WINBASEAPI HLOCAL WINAPI LocalFree(HLOCAL hMem) {
  // Success is NULL; failure returns the block itself.
  if (!hMem) return nullptr;
  if (!AllocationRegistry::local().release(hMem)) {
    SetError(ERROR_INVALID_HANDLE);
    return hMem;
  }
  return nullptr;
}

}  // extern "C"
