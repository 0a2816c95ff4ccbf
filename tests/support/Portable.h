// What the module's tests do differently on Linux (against the Win32 layer)
// and on Windows: environment variables, the test program's own path, thread
// names, built libraries, file access rights and the programs a test service
// runs. Everything else in the tests is the same code on both.
//
// Access rights are written as a POSIX mode. On Windows a mode stands for
// an access list with an entry for this user (the owner bits), one for the
// built-in Users group (the group bits) and one for Everyone (the other
// bits); a read bit also grants execution, which a Windows loader needs to
// map a library and a POSIX one does not.
#pragma once

#include <filesystem>
#include <string>

namespace QuorTest {

// Sets an environment variable for this process, for the libraries it loads
// and for the programs it starts.
void SetEnv(const std::string& name, const std::string& value);

// This test program's executable, as the system names it.
std::filesystem::path ThisProgram();

// The calling thread's name as the system reports it.
std::string CurrentThreadName();
// How many threads of this process have a name that begins with `prefix`;
// -1 where the names cannot be listed.
int ThreadsNamedLike(const std::string& prefix);

// A shared library that the build made from target `name`, and the file
// name suffix of libraries on this system (".so", ".dll").
std::filesystem::path BuiltLibrary(const std::string& name);
extern const char* const kLibrarySuffix;

// True where ProgramData belongs to the test process's private drive and may
// be removed; on Windows it is the system's, and only the module's own
// directory in it may go.
extern const bool kProgramDataIsPrivate;

// New files get the mode that mask leaves (POSIX umask); Windows has no mask,
// new files take their parent's inheritable entries.
void SetCreationMask(unsigned mask);

// Whether the system keeps the rights that a file is given, at its creation
// or later. POSIX and Windows do. Wine does not: it stores no access list
// and no owner, derives a file's list from its Unix mode (the owner bits
// become an entry for the user, the other bits one for Everyone), and turns
// a list it is given into that mode (less the server's umask for a new file),
// so that entries for anybody else, an owner set and the absence of a list
// are lost. Checks of such rights skip there.
bool KeepsAccessLists();

// Whether every user may write to the file (POSIX: the other-write bit;
// Windows: an entry allowing Everyone a write right, or no list at all).
bool EveryoneCanWrite(const std::filesystem::path& path);
// Whether anyone but its owner may write to the file (POSIX: a group- or
// other-write bit; Windows: a write right allowed to anybody but this user,
// the Administrators and the local system, or no list at all).
bool OthersCanWrite(const std::filesystem::path& path);
// Whether the directory has the rights that a new one gets when nothing is
// asked for: POSIX 0777 less the creation mask; Windows: the access list of
// a directory made beside it without security attributes.
bool HasDefaultAccess(const std::filesystem::path& path);

// Replaces the file's rights with those of `mode` (see above). False when
// the system did not keep them (see KeepsAccessLists).
bool SetAccess(const std::filesystem::path& path, unsigned mode);

// Whether the file belongs to this process's user. On Windows the
// Administrators group counts too: Windows makes it the owner of what an
// elevated administrator creates. Wine, which stores no owner, reports the
// owner of a file from its Unix owner: this user, for the files a test makes.
// The trace library check trusts both; either may replace the file anyway.
bool OwnedByThisUser(const std::filesystem::path& path);
// Gives the file to another user (POSIX uid 4242, a made-up Windows account
// S-1-5-21-1-2-3-4242). False when this process may not do that (POSIX: not
// root; Windows: the system refuses the owner) or the system did not keep it.
bool GiveToAnotherUser(const std::filesystem::path& path);
// Removes the file's access list altogether, which on Windows grants every
// right to everyone. False on POSIX, which has no such state, and where the
// system did not keep it.
bool RemoveAccessList(const std::filesystem::path& path);

// Command lines for test services: a program that runs until it is stopped
// (the Win32 layer: /bin/sleep; Windows: the test service program beside the
// test programs), and one whose program does not exist.
std::string RunningServiceCommandLine();
std::string MissingServiceCommandLine();

}  // namespace QuorTest
