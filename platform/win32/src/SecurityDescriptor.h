// What a security descriptor means for the POSIX permissions of what it creates.
#pragma once

#include <sys/types.h>
#include <windows.h>

#include <optional>

namespace QuorWin32 {

// What the access mask of an entry means: file rights for files and
// directories, section rights (SECTION_MAP_READ 4, SECTION_MAP_WRITE 2) for
// mappings, event rights for events. An event is always opened for reading
// and writing here (a wait updates the shared word), so it gets read and
// write together, from any of SYNCHRONIZE, EVENT_MODIFY_STATE,
// EVENT_QUERY_STATE or a generic right.
enum class ObjectClass { File, Directory, Section, Event };

// The permission bits for an object created with these attributes, or nullopt
// for the default rights (the process umask applies).
//  - no attributes, no descriptor, or no DACL present: default rights;
//  - a present but null DACL: everyone may do everything (0666 / 0777);
//  - a DACL: the owner keeps read and write (and search for a directory); the
//    group and others get what the DACL's entries for Everyone (S-1-1-0)
//    allow minus what they deny (read -> r, write -> w; for a directory,
//    execute or read -> x). Entries for other SIDs and
//    inherit-only entries do not change the object itself.
// A wrong nLength fails with ERROR_INVALID_PARAMETER, a descriptor or ACL
// that is not well formed with ERROR_INVALID_SECURITY_DESCR / ERROR_INVALID_ACL.
// The returned bits are applied exactly (umask bypassed), since a DACL that
// grants access must not be narrowed silently.
std::optional<mode_t> ModeFor(const SECURITY_ATTRIBUTES* attributes, ObjectClass objectClass);

}  // namespace QuorWin32
