// Known folders and the COM task allocator.
#include <objbase.h>
#include <shlobj.h>
#include <windows.h>

#include <sys/stat.h>

#include <cstring>

#include "AllocationRegistry.h"
#include "PathTranslator.h"
#include "Win32Error.h"
#include "WideText.h"

using namespace QuorWin32;

extern "C" {

// {62AB5D82-FDC1-4DC3-A9DD-070D1D495D97}
const KNOWNFOLDERID FOLDERID_ProgramData = {  // exported by its declaration
    0x62AB5D82, 0xFDC1, 0x4DC3, {0xA9, 0xDD, 0x07, 0x0D, 0x1D, 0x49, 0x5D, 0x97}};

WINBASEAPI LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb) {
  return Guarded<LPVOID>(nullptr, [&] { return AllocationRegistry::coTask().allocate(cb, false); });
}

WINBASEAPI void WINAPI CoTaskMemFree(LPVOID pv) {
  // A pointer that this allocator did not hand out is left alone.
  if (pv) AllocationRegistry::coTask().release(pv);
}

// Returns the POSIX path of <drive>/ProgramData (no trailing separator),
// whether or not it exists yet, unless KF_FLAG_CREATE asks for it to be made.
WINBASEAPI HRESULT WINAPI SHGetKnownFolderPath(REFKNOWNFOLDERID rfid, DWORD dwFlags, HANDLE hToken, PWSTR* ppszPath) {
  (void)hToken;  // one user's view only
  if (!ppszPath) return E_INVALIDARG;
  *ppszPath = nullptr;
  if (std::memcmp(&rfid, &FOLDERID_ProgramData, sizeof(KNOWNFOLDERID)) != 0) {
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
    const std::string path = DriveC() + "/ProgramData";
    if (dwFlags & KF_FLAG_CREATE) {
      for (size_t at = 0; at != std::string::npos;) {
        at = path.find('/', at + 1);
        ::mkdir(path.substr(0, at).c_str(), 0777);  // existing parts fail harmlessly
      }
    }
    auto wide = ToWide(path);
    if (!wide) return HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION);
    auto* out = static_cast<WCHAR*>(AllocationRegistry::coTask().allocate((wide->size() + 1) * sizeof(WCHAR), false));
    std::memcpy(out, wide->c_str(), (wide->size() + 1) * sizeof(WCHAR));
    *ppszPath = out;
    return S_OK;
  });
}

}  // extern "C"
