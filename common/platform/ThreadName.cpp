#include "common/platform/ThreadName.h"

#if defined(_WIN32)
#include <windows.h>

#include "common/platform/Text.h"
#else
#include <pthread.h>
#endif

namespace Quor {

#if defined(_WIN32)
void SetThreadName(const std::string& name) noexcept {
  try {
    SetThreadDescription(GetCurrentThread(), Utf8ToWide(name).c_str());
  } catch (...) {
    // A name is a debugging aid; a name that does not convert is dropped.
  }
}
#else
void SetThreadName(const std::string& name) noexcept {
  // The kernel keeps 15 bytes and a terminator; cut at a character boundary
  // so that tools never show half a UTF-8 sequence.
  size_t length = name.size() < 15 ? name.size() : 15;
  if (length < name.size()) {
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
  }
  char buffer[16] = {};
  name.copy(buffer, length);
  pthread_setname_np(pthread_self(), buffer);
}
#endif

}  // namespace Quor
