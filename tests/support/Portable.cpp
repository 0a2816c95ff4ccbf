/*
 * Gives tests one set of functions for environment variables, program paths, thread names, file
 * rights, ownership and service command lines, with one body for Windows and another for a system
 * with POSIX calls and /proc. On Windows the questions about rights go through ReadSecurity, which
 * fetches owner and access list, and mostly on to AllowsWriteTo, which walks the entries.
 * SetAccess writes a list and then asks those same questions to learn whether it took effect. In
 * the other half, rights are the mode bits from stat, and the default ones follow from the umask.
 */
#include "tests/support/Portable.h"

#include <stdexcept>

#include "tests/support/TestEnvironment.h"

#if defined(_WIN32)
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <tlhelp32.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#else
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#endif

namespace QuorTest {

#if defined(_WIN32)

namespace {

// Rights that let their holder change the file's content or its rights.
constexpr DWORD kWriteRights =
    FILE_WRITE_DATA | FILE_APPEND_DATA | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// The code is a parameter because some calls return their status while others leave it in
// GetLastError.
std::runtime_error Failure(const std::string& what, DWORD code) {
  return std::runtime_error(what + " failed: " + std::to_string(code));
}

// For memory that the system allocates and its caller must release with LocalFree.
struct LocalFreeDeleter {
  void operator()(void* memory) const { LocalFree(memory); }
};

// The owner and access list of a file; `dacl` is null for a file without one.
struct Security {
  // Both pointers lead into the block that `descriptor` owns, so they are valid only as long as
  // this object lives. Moving the object leaves that block in place.
  PSID owner = nullptr;
  PACL dacl = nullptr;
  std::unique_ptr<void, LocalFreeDeleter> descriptor;
};

Security ReadSecurity(const std::filesystem::path& path) {
  Security security;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  DWORD status = GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                       &security.owner, nullptr, &security.dacl, nullptr, &descriptor);
  if (status != ERROR_SUCCESS) throw Failure("GetNamedSecurityInfoW(" + path.string() + ")", status);
  // Taken over only after success; from here on the block is freed with `security`.
  security.descriptor.reset(descriptor);
  return security;
}

std::vector<BYTE> UserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) throw Failure("OpenProcessToken", GetLastError());
  DWORD size = 0;
  // This call is meant to fail: without a buffer it only reports the size needed. If the size
  // stays 0, the read below is not tried.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  const bool read = size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  CloseHandle(token);
  if (!read) throw Failure("GetTokenInformation", GetLastError());
  PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  // The SID lies inside `buffer`, which ends with this function, so the caller gets a copy of its
  // own.
  std::vector<BYTE> copy(GetLengthSid(sid));
  CopySid(static_cast<DWORD>(copy.size()), copy.data(), sid);
  return copy;
}

std::vector<BYTE> WellKnownSid(WELL_KNOWN_SID_TYPE type) {
  // Room for the largest SID there can be; the call stores the real length in `size`, and the rest
  // is cut off.
  std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
  DWORD size = static_cast<DWORD>(sid.size());
  if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) throw Failure("CreateWellKnownSid", GetLastError());
  sid.resize(size);
  return sid;
}

bool IsUserOrAdministrators(PSID sid) {
  std::vector<BYTE> user = UserSid();
  // Windows can make the Administrators group the owner of what an elevated member creates, so
  // that group counts as this user.
  return EqualSid(sid, user.data()) || IsWellKnownSid(sid, WinBuiltinAdministratorsSid);
}

// Whether an allow entry that is in effect for the file itself gives a write
// right to a SID that `counts`. Deny entries are not weighed: the lists the
// tests look at have none.
template <class Counts>
bool AllowsWriteTo(const Security& security, Counts counts) {
  // A file without a list lets everyone do everything, so `counts` is not asked. An empty list is
  // the opposite: it grants nothing, the loop does not run and the answer is false.
  if (!security.dacl) return true;
  for (DWORD i = 0; i < security.dacl->AceCount; ++i) {
    LPVOID entry = nullptr;
    if (!GetAce(security.dacl, i, &entry)) throw Failure("GetAce", GetLastError());
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE)) continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    // The SID is stored in the entry itself, starting at SidStart and running past the end of the
    // struct, so the address of that member serves as the PSID.
    if ((allowed->Mask & kWriteRights) && counts(static_cast<PSID>(&allowed->SidStart))) return true;
  }
  return false;
}

// Turns one octal digit into file rights: 6 gives reading, executing, writing and deleting. Since
// 4 includes executing, 4 and 5 come out the same. Only bit 2 brings in a right from kWriteRights,
// which the check at the end of SetAccess relies on.
DWORD RightsOf(unsigned bits) {
  DWORD rights = 0;
  if (bits & 4) rights |= FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
  if (bits & 2) rights |= FILE_GENERIC_WRITE | DELETE;
  if (bits & 1) rights |= FILE_GENERIC_EXECUTE;
  return rights;
}

// Entry by entry, so that unused room at the end of a list does not count.
bool SameAccessList(const Security& a, const Security& b) {
  // Two files without a list are alike; one without a list never equals one with a list, not even
  // an empty one.
  if (!a.dacl || !b.dacl) return !a.dacl && !b.dacl;
  if (a.dacl->AceCount != b.dacl->AceCount) return false;
  for (DWORD i = 0; i < a.dacl->AceCount; ++i) {
    LPVOID x = nullptr, y = nullptr;
    if (!GetAce(a.dacl, i, &x) || !GetAce(b.dacl, i, &y)) throw Failure("GetAce", GetLastError());
    const WORD size = static_cast<const ACE_HEADER*>(x)->AceSize;
    // The comparison covers type, flags, rights and SID, so the same entries in another order, or
    // inherited in one list and explicit in the other, count as different.
    if (size != static_cast<const ACE_HEADER*>(y)->AceSize || std::memcmp(x, y, size) != 0) return false;
  }
  return true;
}

// Makes a directory with the rights of an SDDL text, or the default ones
// for an empty text.
void MakeDirectory(const std::filesystem::path& path, const wchar_t* sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // For an empty text the conversion is skipped and `descriptor` stays null. CreateDirectoryW then
  // gets no attributes, and the directory takes its rights from its parent.
  if (*sddl && !ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr))
    throw Failure("ConvertStringSecurityDescriptorToSecurityDescriptorW", GetLastError());
  std::unique_ptr<void, LocalFreeDeleter> release(descriptor);
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  if (!CreateDirectoryW(path.c_str(), descriptor ? &attributes : nullptr))
    throw Failure("CreateDirectoryW(" + path.string() + ")", GetLastError());
}

DWORD SetSecurity(const std::filesystem::path& path, SECURITY_INFORMATION what, PSID owner, PACL dacl) {
  // The call takes a pointer to non-const characters, hence a writable copy of the path.
  std::wstring name = path.wstring();
  return SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, what, owner, nullptr, dacl, nullptr);
}

}  // namespace

void SetEnv(const std::string& name, const std::string& value) {
  // The C runtime keeps its own copy, which getenv reads; the process
  // environment is what started programs inherit.
  _putenv_s(name.c_str(), value.c_str());
  SetEnvironmentVariableA(name.c_str(), value.c_str());
}

std::filesystem::path ThisProgram() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) throw Failure("GetModuleFileNameW", GetLastError());
    // A result equal to the buffer size means the path was cut off, so the loop tries again with
    // twice the room, 260 and then 520 characters. A smaller result is the length without the
    // terminator.
    if (n < buffer.size()) {
      buffer.resize(n);
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

namespace {
std::string ThreadName(HANDLE thread) {
  PWSTR name = nullptr;
  HRESULT result = GetThreadDescription(thread, &name);
  if (FAILED(result)) throw Failure("GetThreadDescription", static_cast<DWORD>(result));
  std::wstring wide(name);
  // The system allocated the name; it is copied first and then given back.
  LocalFree(name);
  // The first call only measures. The length is passed explicitly, so no terminator is counted or
  // written, and an empty name gives an empty string.
  int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr, nullptr);
  return utf8;
}
}  // namespace

std::string CurrentThreadName() { return ThreadName(GetCurrentThread()); }

// Returns -1 when no snapshot can be taken, which keeps that apart from finding no such thread.
int ThreadsNamedLike(const std::string& prefix) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  int n = 0;
  THREADENTRY32 entry{};
  // Thread32First fails unless the size is set beforehand.
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    // A thread snapshot covers the whole system, whatever process id is asked for.
    if (entry.th32OwnerProcessID != GetCurrentProcessId()) continue;
    HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID);
    if (!thread) continue;  // ended since the snapshot
    try {
      // rfind from position 0 can match only at the very start, so this tests for a prefix and
      // adds 1 or 0. A thread whose name cannot be read is not counted, and the catch lets its
      // handle still be closed.
      n += ThreadName(thread).rfind(prefix, 0) == 0;
    } catch (const std::runtime_error&) {
    }
    CloseHandle(thread);
  }
  CloseHandle(snapshot);
  return n;
}

const char* const kLibrarySuffix = ".dll";

// For the name "x" this is bin/libx.dll under the build directory: the "lib" prefix is kept on
// Windows too.
std::filesystem::path BuiltLibrary(const std::string& name) { return BuildDir() / "bin" / ("lib" + name + ".dll"); }

const bool kProgramDataIsPrivate = false;

// Windows has no creation mask; there a new file's rights come from its directory.
void SetCreationMask(unsigned) {}

bool EveryoneCanWrite(const std::filesystem::path& path) {
  return AllowsWriteTo(ReadSecurity(path), [](PSID sid) { return IsWellKnownSid(sid, WinWorldSid) != FALSE; });
}

// Whoever is neither this user, the Administrators group nor the local system counts as another,
// so a write right for Users or Everyone makes this true.
bool OthersCanWrite(const std::filesystem::path& path) {
  return AllowsWriteTo(ReadSecurity(path), [](PSID sid) {
    return !IsUserOrAdministrators(sid) && !IsWellKnownSid(sid, WinLocalSystemSid);
  });
}

bool KeepsAccessLists() {
  // Probed once in each process and then remembered. The process id in the name keeps test
  // processes that run side by side on one drive apart.
  static const bool keeps = [] {
    const std::filesystem::path probe = DriveC() / ("quor-access-probe-" + std::to_string(GetCurrentProcessId()));
    // A directory left by an ended process with the same id would make the creation fail.
    std::filesystem::remove_all(probe);
    // A protected list, without inherited entries, that gives full access to Everyone (WD) and to
    // the built-in Users group (BU). Both grants have to be found again when the list is read
    // back.
    MakeDirectory(probe, L"D:P(A;;FA;;;WD)(A;;FA;;;BU)");
    const Security security = ReadSecurity(probe);
    const bool kept =
        AllowsWriteTo(security, [](PSID sid) { return IsWellKnownSid(sid, WinWorldSid) != FALSE; }) &&
        AllowsWriteTo(security, [](PSID sid) { return IsWellKnownSid(sid, WinBuiltinUsersSid) != FALSE; });
    std::filesystem::remove_all(probe);
    return kept;
  }();
  return keeps;
}

// Makes a directory next to `path` with default rights and compares the two lists. Both have the
// same parent and so inherit the same entries. `path` should be a directory as well, because
// inherited entries carry other flags on a file.
bool HasDefaultAccess(const std::filesystem::path& path) {
  std::filesystem::path sibling = path;
  sibling += ".default-access";
  std::filesystem::remove_all(sibling);
  MakeDirectory(sibling, L"");
  const bool same = SameAccessList(ReadSecurity(path), ReadSecurity(sibling));
  std::filesystem::remove_all(sibling);
  return same;
}

bool SetAccess(const std::filesystem::path& path, unsigned mode) {
  std::vector<BYTE> user = UserSid();
  std::vector<BYTE> users = WellKnownSid(WinBuiltinUsersSid);
  std::vector<BYTE> everyone = WellKnownSid(WinWorldSid);
  // The three octal digits go to this user, the Users group and Everyone: 0640 gives 6, 4 and 0.
  const std::pair<unsigned, BYTE*> holders[] = {
      {(mode >> 6) & 7, user.data()}, {(mode >> 3) & 7, users.data()}, {mode & 7, everyone.data()}};
  std::vector<EXPLICIT_ACCESSW> entries;
  for (const auto& [bits, sid] : holders) {
    // A holder without bits gets no entry at all, since a list grants nothing to those it does not
    // name.
    if (!bits) continue;
    EXPLICIT_ACCESSW entry{};
    entry.grfAccessPermissions = RightsOf(bits);
    entry.grfAccessMode = SET_ACCESS;
    entry.grfInheritance = NO_INHERITANCE;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    // With TRUSTEE_IS_SID this field holds a SID and not a name. It points into the vectors above,
    // which must live until the list has been built.
    entry.Trustee.ptstrName = reinterpret_cast<LPWSTR>(sid);
    entries.push_back(entry);
  }
  PACL acl = nullptr;
  DWORD status = SetEntriesInAclW(static_cast<ULONG>(entries.size()), entries.data(), nullptr, &acl);
  if (status != ERROR_SUCCESS) throw Failure("SetEntriesInAclW", status);
  std::unique_ptr<void, LocalFreeDeleter> release(acl);
  // Protected: nothing inherited from the directory joins the list.
  status = SetSecurity(path, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, acl);
  if (status != ERROR_SUCCESS) throw Failure("SetNamedSecurityInfoW", status);
  // Reads the rights back instead of trusting the call's success. For 0620 Everyone must be unable
  // to write, while others, here the Users group, must be able to.
  return EveryoneCanWrite(path) == ((mode & 0002) != 0) && OthersCanWrite(path) == ((mode & 0022) != 0);
}

bool OwnedByThisUser(const std::filesystem::path& path) {
  Security security = ReadSecurity(path);
  return security.owner && IsUserOrAdministrators(security.owner);
}

bool GiveToAnotherUser(const std::filesystem::path& path) {
  PSID other = nullptr;
  if (!ConvertStringSidToSidW(L"S-1-5-21-1-2-3-4242", &other)) throw Failure("ConvertStringSidToSidW", GetLastError());
  std::unique_ptr<void, LocalFreeDeleter> release(other);
  DWORD status = SetSecurity(path, OWNER_SECURITY_INFORMATION, other, nullptr);
  // These codes say that this process may not give files away. The caller learns that as false,
  // while any other failure throws.
  if (status == ERROR_INVALID_OWNER || status == ERROR_PRIVILEGE_NOT_HELD || status == ERROR_ACCESS_DENIED) return false;
  if (status != ERROR_SUCCESS) throw Failure("SetNamedSecurityInfoW", status);
  // Success is not taken at its word either: the owner is read back and compared.
  const Security security = ReadSecurity(path);
  return security.owner && EqualSid(security.owner, other);
}

bool RemoveAccessList(const std::filesystem::path& path) {
  // A null list together with the DACL flag removes the list, which opens the file to everyone;
  // AllowsWriteTo then answers true for it.
  DWORD status = SetSecurity(path, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr);
  if (status != ERROR_SUCCESS) throw Failure("SetNamedSecurityInfoW", status);
  return ReadSecurity(path).dacl == nullptr;
}

std::string RunningServiceCommandLine() {
  // The quotes keep a build path with spaces in one piece as the program's name.
  return "\"" + (BuildDir() / "tests" / "QuorTestService.exe").string() + "\"";
}

std::string MissingServiceCommandLine() { return "C:\\nonexistent\\quor-test-program.exe"; }

#else

namespace {
mode_t Mode(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) throw std::runtime_error("stat failed: " + path.string());
  // Keeps the set-id and sticky bits along with the permissions; callers mask out what they need.
  return info.st_mode & 07777;
}

mode_t CreationMask() {
  // umask cannot be read without being set, so it is set to 0 and put back at once.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}
}  // namespace

void SetEnv(const std::string& name, const std::string& value) { ::setenv(name.c_str(), value.c_str(), 1); }

// The link leads to the running program's file, and canonical resolves it to a real path.
std::filesystem::path ThisProgram() { return std::filesystem::canonical("/proc/self/exe"); }

std::string CurrentThreadName() {
  // Linux limits a thread name to 15 characters and a terminator, so this is ample. Zeroed, it
  // yields an empty name if the call fails.
  char buffer[64] = {};
  pthread_getname_np(pthread_self(), buffer, sizeof buffer);
  return buffer;
}

int ThreadsNamedLike(const std::string& prefix) {
  int n = 0;
  // There is one directory for each thread of this process. If a thread ends before its name is
  // read, the name stays empty and matches no prefix but an empty one. Names are cut at 15
  // characters, so a longer prefix finds nothing.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    n += name.rfind(prefix, 0) == 0;
  }
  return n;
}

const char* const kLibrarySuffix = ".so";

std::filesystem::path BuiltLibrary(const std::string& name) { return BuildDir() / "lib" / ("lib" + name + ".so"); }

const bool kProgramDataIsPrivate = true;

void SetCreationMask(unsigned mask) { ::umask(static_cast<mode_t>(mask)); }

bool EveryoneCanWrite(const std::filesystem::path& path) { return (Mode(path) & 0002) != 0; }

// Write permission for the group or for all others is enough, whoever belongs to that group.
bool OthersCanWrite(const std::filesystem::path& path) { return (Mode(path) & 0022) != 0; }

bool KeepsAccessLists() { return true; }

// With a mask of 022 the expected mode is 0755. That is the default of a directory; files are
// usually created without the execute bits.
bool HasDefaultAccess(const std::filesystem::path& path) { return (Mode(path) & 0777) == (0777 & ~CreationMask()); }

bool SetAccess(const std::filesystem::path& path, unsigned mode) {
  // Sets exactly these bits, dropping earlier ones, and throws on failure, so the result below is
  // reached only after success.
  std::filesystem::permissions(path, std::filesystem::perms(mode), std::filesystem::perm_options::replace);
  return true;
}

bool OwnedByThisUser(const std::filesystem::path& path) {
  struct stat info {};
  // Compares with the effective user, who becomes the owner of new files. A path that cannot be
  // read gives false here, while Mode throws.
  return ::stat(path.c_str(), &info) == 0 && info.st_uid == ::geteuid();
}

bool GiveToAnotherUser(const std::filesystem::path& path) {
  // Giving a file away normally takes root, so other users get false and not an exception. The id
  // below needs no account to exist.
  if (::geteuid() != 0) return false;
  if (::chown(path.c_str(), 4242, 4242) != 0) throw std::runtime_error("chown failed: " + path.string());
  return true;
}

// Mode bits cannot be taken away as a list can, so false tells the caller that nothing was done.
bool RemoveAccessList(const std::filesystem::path&) { return false; }

// Stays alive for thirty seconds and then ends by itself, even if nothing stops it.
std::string RunningServiceCommandLine() { return "/bin/sleep 30"; }

std::string MissingServiceCommandLine() { return "/nonexistent/quor-test-program"; }

#endif

}  // namespace QuorTest
