#include "PathTranslator.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "Win32Error.h"
#include "WideText.h"

namespace QuorWin32 {

namespace {

std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/tmp";
}

std::string Absolute(std::string path) {
  if (!path.empty() && path[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) path = std::string(cwd) + "/" + path;
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string DriveC() {
  if (const char* drive = std::getenv("QUOR_DRIVE_C"); drive && *drive) return Absolute(drive);
  std::string data;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    data = xdg;
  } else {
    data = HomeDirectory() + "/.local/share";
  }
  return Absolute(data + "/quor/drive_c");
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
  if (suffix.size() > text.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    char a = text[text.size() - suffix.size() + i];
    char b = suffix[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

std::string TranslatePath(const std::string& input) {
  std::string path = input;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (path.empty()) Fail(ERROR_PATH_NOT_FOUND);
  if (path.rfind("//?/", 0) == 0) path.erase(0, 4);  // the long-path prefix changes nothing here
  if (path.size() >= 2 && path[1] == ':') {
    char letter = path[0];
    if (letter != 'C' && letter != 'c') Fail(ERROR_PATH_NOT_FOUND);
    std::string rest = path.substr(2);
    // "C:name" is relative to the drive's current directory on Windows; the
    // stand-in has none, so it is the root.
    if (!rest.empty() && rest[0] != '/') rest.insert(rest.begin(), '/');
    return DriveC() + rest;
  }
  if (path.rfind("//", 0) == 0) Fail(ERROR_PATH_NOT_FOUND);  // UNC: no network here
  if (input[0] == '\\') return DriveC() + path;               // "\x" is the root of the current drive
  return path;
}

std::string TranslatePath(LPCWSTR path) {
  if (!path) Fail(ERROR_INVALID_PARAMETER);
  return TranslatePath(NameToUtf8(path));
}

}  // namespace QuorWin32
