#include "ObjectName.h"

#include <cstring>
#include <string_view>

#include "Win32Error.h"
#include "WideText.h"

namespace QuorWin32 {

namespace {

// A process of this layer lives in one session, so "Local\X" names the same
// object as "X"; "Global\" stays part of the name. Below the namespace a
// backslash would name an object directory, which does not exist.
std::string Canonical(std::string name) {
  constexpr std::string_view kLocal = "Local\\";
  constexpr std::string_view kGlobal = "Global\\";
  if (std::string_view(name).starts_with(kLocal)) name.erase(0, kLocal.size());
  const size_t rest = std::string_view(name).starts_with(kGlobal) ? kGlobal.size() : 0;
  if (name.find('\\', rest) != std::string::npos) Fail(ERROR_PATH_NOT_FOUND);
  if (name.size() == rest) Fail(ERROR_INVALID_NAME);
  return name;
}

}  // namespace

std::optional<std::string> ObjectName(LPCWSTR name) {
  if (!name || name[0] == 0) return std::nullopt;
  if (WideLength(name) > MAX_PATH) Fail(ERROR_FILENAME_EXCED_RANGE);
  return Canonical(NameToUtf8(name));
}

std::optional<std::string> ObjectName(LPCSTR name) {
  if (!name || name[0] == 0) return std::nullopt;
  std::string text(name);
  auto wide = ToWide(text);
  if (!wide) Fail(ERROR_INVALID_NAME);
  if (wide->size() > MAX_PATH) Fail(ERROR_FILENAME_EXCED_RANGE);
  return Canonical(std::move(text));
}

}  // namespace QuorWin32
