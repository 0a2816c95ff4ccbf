// Global memory blocks and the files of an HDROP: a block that begins with a
// DROPFILES header, whose pFiles is the offset of the names (NUL-terminated,
// UTF-16 when fWide, else 8-bit UTF-8; an empty name ends the list). Reading
// never leaves the block, so a damaged one gives fewer names, never a crash.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <vector>

#include "GlobalMemory.h"
#include "WindowTable.h"
#include "Win32Error.h"
#include "WideText.h"

using namespace QuorWin32;

namespace {

std::vector<WideString> DroppedNames(HDROP drop) {
  SIZE_T size = 0;
  auto* base = static_cast<const unsigned char*>(GlobalMemory::instance().lock(drop, &size));
  std::vector<WideString> names;
  try {
    DROPFILES header{};
    if (size >= sizeof(header)) {
      std::memcpy(&header, base, sizeof(header));
      SIZE_T at = header.pFiles;
      while (at < size) {
        WideString name;
        if (header.fWide) {
          for (; at + 1 < size; at += 2) {
            WCHAR c;
            std::memcpy(&c, base + at, 2);
            if (!c) break;
            name.push_back(c);
          }
          at += 2;
        } else {
          std::string bytes;
          for (; at < size && base[at]; ++at) bytes.push_back(static_cast<char>(base[at]));
          at += 1;
          auto wide = ToWide(bytes);
          if (!wide) break;  // not text: the list ends here
          name = *wide;
        }
        if (name.empty()) break;
        names.push_back(std::move(name));
      }
    }
  } catch (...) {
    GlobalMemory::instance().unlock(drop);
    throw;
  }
  GlobalMemory::instance().unlock(drop);
  return names;
}

}  // namespace

extern "C" {

WINBASEAPI HANDLE WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  return Guarded<HANDLE>(nullptr, [&]() -> HANDLE { return GlobalMemory::instance().allocate(uFlags, dwBytes); });
}

WINBASEAPI LPVOID WINAPI GlobalLock(HANDLE hMem) {
  return Guarded<LPVOID>(nullptr, [&]() -> LPVOID { return GlobalMemory::instance().lock(hMem); });
}

// FALSE with NO_ERROR when the last lock is gone, as on Windows.
WINBASEAPI BOOL WINAPI GlobalUnlock(HANDLE hMem) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    if (GlobalMemory::instance().unlock(hMem)) return TRUE;
    SetError(NO_ERROR);
    return FALSE;
  });
}

WINBASEAPI SIZE_T WINAPI GlobalSize(HANDLE hMem) {
  return Guarded<SIZE_T>(0, [&]() -> SIZE_T { return GlobalMemory::instance().size(hMem); });
}

WINBASEAPI HANDLE WINAPI GlobalFree(HANDLE hMem) {
  return Guarded<HANDLE>(hMem, [&]() -> HANDLE {
    GlobalMemory::instance().free(hMem);
    return nullptr;
  });
}

// 0xFFFFFFFF: the number of files. Otherwise file iFile: with no buffer its
// length, else as much of it as fits in cch units with its NUL, and the
// number of units copied; 0 for a file that is not there.
WINBASEAPI UINT WINAPI DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch) {
  return Guarded<UINT>(0, [&]() -> UINT {
    auto names = DroppedNames(hDrop);
    if (iFile == 0xFFFFFFFFu) return static_cast<UINT>(names.size());
    if (iFile >= names.size()) return 0;
    const WideString& name = names[iFile];
    if (!lpszFile) return static_cast<UINT>(name.size());
    if (cch == 0) return 0;
    size_t n = name.size() < cch - 1 ? name.size() : cch - 1;
    std::memcpy(lpszFile, name.data(), n * sizeof(WCHAR));
    lpszFile[n] = 0;
    return static_cast<UINT>(n);
  });
}

WINBASEAPI void WINAPI DragAcceptFiles(HWND hWnd, BOOL fAccept) {
  Guarded<int>(0, [&]() -> int {
    return WindowTable::instance().withWindow(hWnd, [&](WindowRecord& r) {
      if (fAccept) {
        r.exStyle |= WS_EX_ACCEPTFILES;
      } else {
        r.exStyle &= ~static_cast<DWORD>(WS_EX_ACCEPTFILES);
      }
      return 0;
    });
  });
}

WINBASEAPI void WINAPI DragFinish(HDROP hDrop) {
  Guarded<int>(0, [&]() -> int {
    GlobalMemory::instance().free(hDrop);
    return 0;
  });
}

}  // extern "C"
