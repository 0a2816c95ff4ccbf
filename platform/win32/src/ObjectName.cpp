#include "ObjectName.h"

#include <cstring>

#include "Win32Error.h"
#include "WideText.h"

namespace QuorWin32 {

std::optional<std::string> ObjectName(LPCWSTR name) {
  if (!name || name[0] == 0) return std::nullopt;
  if (WideLength(name) > MAX_PATH) Fail(ERROR_FILENAME_EXCED_RANGE);
  return NameToUtf8(name);
}

std::optional<std::string> ObjectName(LPCSTR name) {
  if (!name || name[0] == 0) return std::nullopt;
  std::string text(name);
  auto wide = ToWide(text);
  if (!wide) Fail(ERROR_INVALID_NAME);
  if (wide->size() > MAX_PATH) Fail(ERROR_FILENAME_EXCED_RANGE);
  return text;
}

}  // namespace QuorWin32
