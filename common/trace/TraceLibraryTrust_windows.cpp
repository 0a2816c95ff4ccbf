// The check against the file's owner and access-control list.
#include "common/trace/TraceLibraryTrust.h"

#include <windows.h>
#include <aclapi.h>

#include <cctype>
#include <string>
#include <vector>

#include "common/errors/SystemErrorText.h"
#include "common/platform/Text.h"

namespace Quor {
namespace {

// Rights that let their holder change what the file contains, or give
// themselves that right.
constexpr DWORD kWriteRights =
    FILE_WRITE_DATA | FILE_APPEND_DATA | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

bool IsAbsolute(const std::string& path) {
  const bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                     (path[2] == '\\' || path[2] == '/');
  const bool unc = path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
  return drive || unc;
}

// The user this process runs as; empty when the token cannot be read.
std::vector<BYTE> CurrentUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  const bool read = size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  CloseHandle(token);
  if (!read) return {};
  PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  std::vector<BYTE> copy(GetLengthSid(sid));
  if (!CopySid(DWORD(copy.size()), copy.data(), sid)) return {};
  return copy;
}

class TrustedSids {
 public:
  TrustedSids() : user_(CurrentUserSid()) {}
  bool contains(PSID sid) const {
    return (!user_.empty() && EqualSid(sid, const_cast<BYTE*>(user_.data()))) ||
           IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || IsWellKnownSid(sid, WinLocalSystemSid);
  }

 private:
  std::vector<BYTE> user_;
};

}  // namespace

Optional<std::string> TraceLibraryTrustProblem(const std::string& path) {
  // A relative name is searched for by the loader, so the file checked here
  // need not be the file it loads.
  if (!IsAbsolute(path)) return std::string("not an absolute path");
  const WString widePath = Utf8ToWide(path);
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD status =
      GetNamedSecurityInfoW(widePath.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                            &owner, nullptr, &dacl, nullptr, &descriptor);
  if (status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND) return {};
  if (status != ERROR_SUCCESS) return "cannot read its security information: " + SystemErrorText(status);
  struct Release {
    PSECURITY_DESCRIPTOR descriptor;
    ~Release() { LocalFree(descriptor); }
  } release{descriptor};

  const TrustedSids trusted;
  if (!owner || !trusted.contains(owner)) return std::string("owned by neither this user nor the administrators");
  // No list at all grants everyone every right.
  if (!dacl) return std::string("writable by everyone");
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    LPVOID entry = nullptr;
    if (!GetAce(dacl, i, &entry)) return "unreadable access-control entry: " + SystemErrorText(GetLastError());
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    if (header->AceFlags & INHERIT_ONLY_ACE) continue;  // applies to children only
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_ALLOWED_CALLBACK_ACE_TYPE) continue;
    // Both allow types start with the header, the mask and the SID.
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    if ((allowed->Mask & kWriteRights) && !trusted.contains(&allowed->SidStart))
      return std::string("writable by other users");
  }
  return {};
}

}  // namespace Quor
