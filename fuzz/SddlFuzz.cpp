// Any descriptor string must be accepted or refused with an error, never
// read or write out of bounds; an accepted one must free cleanly.
#include <sddl.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Two bytes a UTF-16 unit, so that every unit value is reachable.
  std::u16string text;
  for (size_t i = 0; i + 1 < size; i += 2) {
    char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (unit == 0) break;
    text.push_back(unit);
  }
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ULONG length = 0;
  if (ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1, &descriptor, &length)) {
    if (!descriptor || length < sizeof(SECURITY_DESCRIPTOR_RELATIVE)) __builtin_trap();
    LocalFree(descriptor);
  } else if (GetLastError() == ERROR_SUCCESS) {
    __builtin_trap();  // a refusal must say why
  }
  return 0;
}
