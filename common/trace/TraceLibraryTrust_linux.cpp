// The check against the file that the Win32 layer's loader opens.
#include "common/trace/TraceLibraryTrust.h"

#include <shlobj.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/platform/Text.h"

namespace Quor {
namespace {

bool IsFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool EndsWithDll(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".dll";
}

// The C: drive directory: the parent of the ProgramData known folder, which
// the Win32 layer places at the top of its drive.
std::string DriveC() {
  PWSTR folder = nullptr;
  HRESULT result = SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &folder);
  std::string programData;
  if (SUCCEEDED(result) && folder) {
    try {
      programData = WideToUtf8(folder);
    } catch (...) {
    }
  }
  CoTaskMemFree(folder);
  while (programData.size() > 1 && programData.back() == '/') programData.pop_back();
  size_t slash = programData.rfind('/');
  return slash == std::string::npos ? std::string() : programData.substr(0, slash);
}

// The file that LoadLibraryW will open for `path`. The check must look at
// exactly that file, so this repeats the Win32 layer's own translation rule
// for rule: backslashes are separators, "\\?\" changes nothing, "C:" and a
// leading "\" both mean the C: drive directory, and a NAME.dll that does not
// exist is loaded as NAME.so beside it. Paths the loader rejects (another
// drive) come back untranslated and so are refused as relative.
std::string LoaderFilePath(const std::string& path) {
  std::string file = path;
  for (char& c : file)
    if (c == '\\') c = '/';
  if (file.rfind("//?/", 0) == 0) file.erase(0, 4);
  if (file.size() >= 2 && file[1] == ':') {
    if (file[0] != 'C' && file[0] != 'c') return path;
    std::string rest = file.substr(2);
    if (!rest.empty() && rest[0] != '/') rest.insert(rest.begin(), '/');
    file = DriveC() + rest;
  } else if (!path.empty() && path[0] == '\\' && file.rfind("//", 0) != 0) {
    file = DriveC() + file;
  }
  if (EndsWithDll(file) && !IsFile(file)) {
    std::string so = file.substr(0, file.size() - 4) + ".so";
    if (IsFile(so)) file = so;
  }
  return file;
}

}  // namespace

Optional<std::string> TraceLibraryTrustProblem(const std::string& path) {
  const std::string file = LoaderFilePath(path);
  // A relative name is searched for by the loader, so the file checked here
  // need not be the file it loads.
  if (file.empty() || file[0] != '/') return std::string("not an absolute path");
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    return "cannot inspect " + file + ": " + std::strerror(errno);
  }
  if (info.st_uid != geteuid() && info.st_uid != 0)
    return file + " is owned by user " + std::to_string(info.st_uid) + ", neither this user nor the administrator";
  if (info.st_mode & (S_IWGRP | S_IWOTH)) return file + " is writable by other users";
  return {};
}

}  // namespace Quor
