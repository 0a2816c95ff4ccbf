#include "common/platform/Paths.h"

#include <sddl.h>
#include <shlobj.h>

#include <boost/filesystem.hpp>

#include "common/errors/CurrentExceptionText.h"
#include "common/errors/LastError.h"
#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"
#include "common/platform/Text.h"

namespace Quor {

namespace {

// Boost paths are native: UTF-16 on Windows, UTF-8 bytes elsewhere.
#if defined(_WIN32)
boost::filesystem::path ToBoostPath(const std::string& utf8) {
  WString wide = Utf8ToWide(utf8);
  return boost::filesystem::path(std::wstring(wide.begin(), wide.end()));
}
std::string FromBoostPath(const boost::filesystem::path& path) {
  const std::wstring& native = path.native();
  return WideToUtf8(WStringView(native.data(), native.size()));
}
#else
boost::filesystem::path ToBoostPath(const std::string& utf8) { return boost::filesystem::path(utf8); }
std::string FromBoostPath(const boost::filesystem::path& path) { return path.native(); }
#endif

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The form in which two spellings of a directory compare equal: forward
// slashes and no trailing separator.
std::string ComparablePath(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string ComputeExePath() {
  try {
    WCHAR buffer[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) ThrowStream("unable to get path").raise();
    boost::filesystem::path path = ToBoostPath(WideToUtf8(WStringView(buffer, length)));
    return FromBoostPath(boost::filesystem::canonical(path, boost::filesystem::current_path()));
  } catch (...) {
    LogStream(LogLevel::Error, "Unable to get exe path: ") << CurrentExceptionText();
    return "exepatherror/exepath";
  }
}

const std::string& CachedCommonAppDataDir() {
  static const std::string dir = [] {
    PWSTR folder = nullptr;
    HRESULT hr = SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &folder);
    std::string utf8;
    try {
      if (hr < 0) (ThrowStream("SHGetKnownFolderPath ") << static_cast<int32_t>(hr)).raise();
      utf8 = WideToUtf8(folder);
    } catch (...) {
      CoTaskMemFree(folder);
      throw;
    }
    CoTaskMemFree(folder);
    return JoinPath(utf8, "QUOR") + kPathSeparator;
  }();
  return dir;
}

// LocalFree on every path out of CreateDirectory.
struct LocalMemory {
  HLOCAL memory = nullptr;
  ~LocalMemory() {
    if (memory) LocalFree(memory);
  }
};

}  // namespace

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (!out.empty() && !IsSeparator(out.back()) && !name.empty()) out += kPathSeparator;
  out += name;
  return out;
}

std::string ExePath(bool fullPath) {
  // Outlives the static destructors: detached threads (the configuration
  // report's first log line starts the logger) may ask for it while the
  // process exits.
  static const std::string& path = *new std::string(ComputeExePath());
  return fullPath ? path : DirectoryPart(path);
}

std::string DirectoryPart(const std::string& path) {
  for (size_t i = path.size(); i-- > 1;) {
    if (IsSeparator(path[i])) return path.substr(0, i + 1);
  }
  return path;
}

std::string CommonAppDataDir(bool create) {
  const std::string& dir = CachedCommonAppDataDir();
  if (create) CreateDirectories(dir);
  return dir;
}

void CreateDirectories(const std::string& path) {
  if (path.empty()) return;
  // The parent of "a/b/" is "a", not "a/b".
  std::string trimmed = path;
  while (trimmed.size() > 1 && IsSeparator(trimmed.back())) trimmed.pop_back();
  boost::filesystem::path native = ToBoostPath(trimmed);
  boost::system::error_code ec;
  auto type = boost::filesystem::status(native, ec).type();
  if (type != boost::filesystem::file_not_found && type != boost::filesystem::status_error) return;
  boost::filesystem::path parent = native.parent_path();
  if (!parent.empty() && parent != native) CreateDirectories(FromBoostPath(parent));
  CreateDirectory(path);
}

void CreateDirectory(const std::string& path) {
  boost::filesystem::path native = ToBoostPath(path);
  boost::system::error_code ec;
  if (ComparablePath(path) == ComparablePath(CachedCommonAppDataDir()) && !boost::filesystem::exists(native, ec)) {
    LogStream(LogLevel::Debug, "Creating common app data dir: ") << path;
    LocalMemory descriptor;
    // Everyone gets full access, inherited by the files and directories
    // inside: processes of every user on the machine share this directory.
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(Utf8ToWide("D:(A;OICI;FA;;;WD)").c_str(), SDDL_REVISION_1,
                                                              &descriptor.memory, nullptr)) {
      LastError error = LastError::Capture();
      (ThrowStream("ConvertStringSecurityDescriptorToSecurityDescriptor failed: ") << error).raise();
    }
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.lpSecurityDescriptor = descriptor.memory;
    attributes.bInheritHandle = FALSE;
    if (!CreateDirectoryW(Utf8ToWide(path).c_str(), &attributes)) {
      LastError error = LastError::Capture();
      (ThrowStream("CreateDirectory failed: ") << error).raise();
    }
    return;
  }
  boost::filesystem::create_directory(native);
}

}  // namespace Quor
