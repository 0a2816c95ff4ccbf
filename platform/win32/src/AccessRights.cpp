/*
 * Turns a requested access mask into the concrete rights stored with a handle. EventAccess and
 * SectionAccess each supply a mapping, and Map does the checking and merging.
 */
#include "AccessRights.h"

#include "Win32Error.h"

namespace QuorWin32 {

namespace {

constexpr DWORD kStandardRead = 0x00020000;  // READ_CONTROL
constexpr DWORD kGenericBits = GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL;

struct GenericMapping {
  DWORD read, write, execute, all;
};

DWORD Map(DWORD desired, const GenericMapping& mapping) {
  if (desired == 0) Fail(ERROR_INVALID_PARAMETER);
  DWORD rights = desired & ~(kGenericBits | MAXIMUM_ALLOWED);
  // Generic bits and MAXIMUM_ALLOWED were stripped first, since no type's full mask need contain
  // them.
  if ((rights & ~mapping.all) != 0) Fail(ERROR_INVALID_PARAMETER);
  if (desired & GENERIC_READ) rights |= mapping.read;
  if (desired & GENERIC_WRITE) rights |= mapping.write;
  if (desired & GENERIC_EXECUTE) rights |= mapping.execute;
  if (desired & (GENERIC_ALL | MAXIMUM_ALLOWED)) rights |= mapping.all;
  return rights;
}

}  // namespace

DWORD EventAccess(DWORD desired) {
  return Map(desired, {kStandardRead | kEventQueryState, kStandardRead | EVENT_MODIFY_STATE,
                       kStandardRead | SYNCHRONIZE, EVENT_ALL_ACCESS});
}

DWORD SectionAccess(DWORD desired) {
  // 0x20 lies outside kSectionAllAccess (0xF001F); without adding it, Map would reject a request
  // for FILE_MAP_EXECUTE.
  return Map(desired, {kStandardRead | kSectionQuery | kSectionMapRead, kStandardRead | kSectionMapWrite,
                       kStandardRead | kSectionMapExecute, kSectionAllAccess | 0x20u /* FILE_MAP_EXECUTE */});
}

}  // namespace QuorWin32
