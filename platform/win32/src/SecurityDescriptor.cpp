#include "SecurityDescriptor.h"

#include <cstring>

#include "AccessRights.h"
#include "Win32Error.h"

namespace QuorWin32 {

namespace {

constexpr BYTE kEveryoneSid[] = {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};  // S-1-1-0
constexpr WORD kMaxAclSize = 0xFFFF;

mode_t BitsFor(DWORD mask, ObjectClass objectClass) {
  constexpr DWORD kGeneric = GENERIC_ALL | GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE;
  if (objectClass == ObjectClass::Event) {
    return (mask & (kGeneric | SYNCHRONIZE | EVENT_MODIFY_STATE | kEventQueryState)) ? 6 : 0;
  }
  if (objectClass == ObjectClass::Section) {
    mode_t bits = 0;
    if (mask & (GENERIC_ALL | GENERIC_READ | kSectionMapRead)) bits |= 4;
    if (mask & (GENERIC_ALL | GENERIC_WRITE | kSectionMapWrite)) bits |= 2;
    return bits;
  }
  mode_t bits = 0;
  if (mask & (GENERIC_ALL | GENERIC_READ | FILE_READ_DATA)) bits |= 4;
  if (mask & (GENERIC_ALL | GENERIC_WRITE | FILE_WRITE_DATA | FILE_APPEND_DATA)) bits |= 2;
  // Search rights matter for directories only; data files and shared objects
  // never get execute bits from a DACL (full access equals the null DACL).
  if (objectClass == ObjectClass::Directory) {
    if (mask & (GENERIC_ALL | GENERIC_EXECUTE | FILE_EXECUTE)) bits |= 1;
    if (bits & 4) bits |= 1;
  }
  return bits;
}

// The "other" bits granted by an ACL in its binary form.
mode_t EveryoneBits(const BYTE* acl, ObjectClass objectClass) {
  ACL header;
  std::memcpy(&header, acl, sizeof header);
  if ((header.AclRevision != ACL_REVISION && header.AclRevision != 4) || header.AclSize < sizeof(ACL) ||
      header.AclSize > kMaxAclSize) {
    Fail(ERROR_INVALID_ACL);
  }
  DWORD allowed = 0;
  DWORD denied = 0;
  size_t offset = sizeof(ACL);
  for (WORD i = 0; i < header.AceCount; ++i) {
    ACE_HEADER ace;
    if (offset + sizeof ace > header.AclSize) Fail(ERROR_INVALID_ACL);
    std::memcpy(&ace, acl + offset, sizeof ace);
    if (ace.AceSize < sizeof(ACE_HEADER) || offset + ace.AceSize > header.AclSize) Fail(ERROR_INVALID_ACL);
    if ((ace.AceType == ACCESS_ALLOWED_ACE_TYPE || ace.AceType == ACCESS_DENIED_ACE_TYPE) &&
        !(ace.AceFlags & INHERIT_ONLY_ACE)) {
      if (ace.AceSize < 16) Fail(ERROR_INVALID_ACL);  // header, mask, a SID of at least 8 bytes
      DWORD mask;
      std::memcpy(&mask, acl + offset + 4, sizeof mask);
      const BYTE* sid = acl + offset + 8;
      size_t sidBytes = ace.AceSize - 8;
      if (sidBytes >= sizeof kEveryoneSid && std::memcmp(sid, kEveryoneSid, sizeof kEveryoneSid) == 0) {
        (ace.AceType == ACCESS_ALLOWED_ACE_TYPE ? allowed : denied) |= mask;
      }
    }
    offset += ace.AceSize;
  }
  return BitsFor(allowed, objectClass) & ~BitsFor(denied, objectClass);
}

}  // namespace

std::optional<mode_t> ModeFor(const SECURITY_ATTRIBUTES* attributes, ObjectClass objectClass) {
  if (!attributes) return std::nullopt;
  if (attributes->nLength != sizeof(SECURITY_ATTRIBUTES)) Fail(ERROR_INVALID_PARAMETER);
  const auto* raw = static_cast<const BYTE*>(attributes->lpSecurityDescriptor);
  if (!raw) return std::nullopt;
  if (raw[0] != SECURITY_DESCRIPTOR_REVISION) Fail(ERROR_INVALID_SECURITY_DESCR);
  WORD control;
  std::memcpy(&control, raw + 2, sizeof control);
  if (!(control & SE_DACL_PRESENT)) return std::nullopt;

  const BYTE* acl = nullptr;
  if (control & SE_SELF_RELATIVE) {
    SECURITY_DESCRIPTOR_RELATIVE relative;
    std::memcpy(&relative, raw, sizeof relative);
    if (relative.Dacl != 0) {
      if (relative.Dacl < sizeof relative) Fail(ERROR_INVALID_SECURITY_DESCR);
      acl = raw + relative.Dacl;
    }
  } else {
    SECURITY_DESCRIPTOR absolute;
    std::memcpy(&absolute, raw, sizeof absolute);
    acl = reinterpret_cast<const BYTE*>(absolute.Dacl);
  }
  const mode_t all = objectClass == ObjectClass::Directory ? 0777 : 0666;
  if (!acl) return all;
  const mode_t owner = objectClass == ObjectClass::Directory ? 0700 : 0600;
  const mode_t other = EveryoneBits(acl, objectClass);
  return owner | (other << 3) | other;
}

}  // namespace QuorWin32
