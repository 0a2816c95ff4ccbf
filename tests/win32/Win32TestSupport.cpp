/*
 * Turns test strings into and out of UTF-16, makes unique object names and looks at named objects
 * from outside, through their files. ShmFile maps a name to its path, EventWord opens that path
 * and reads the event's word, and WaitForWaiters polls EventWord until the wanted count shows.
 * Failures come back as marker values, not as exceptions.
 */
#include "tests/win32/Win32TestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <chrono>
#include <random>
#include <thread>

namespace Win32Test {

std::u16string W(const std::string& utf8) {
  // The standard library's conversion, independent of the layer under test.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).u16string();
}

std::string Narrow(const WCHAR* wide) {
  std::string out;
  for (; *wide; ++wide) out += *wide < 0x80 ? static_cast<char>(*wide) : '?';
  return out;
}

std::string UniqueName(const std::string& prefix) {
  static std::atomic<int> counter{0};
  static const unsigned salt = std::random_device{}();
  return "Global\\quor-test-" + prefix + "-" + std::to_string(getpid()) + "-" + std::to_string(salt) + "-" +
         std::to_string(counter++);
}

std::filesystem::path ShmFile(const std::string& name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (unsigned char c : name) {
    if (std::isalnum(c) || c == '.' || c == '_' || c == '-') {
      escaped += static_cast<char>(c);
    } else {
      // Writes two uppercase hex digits: a backslash, 0x5C, becomes %5C, so "Global\a" gives
      // "Global%5Ca".
      escaped += '%';
      escaped += kHex[c >> 4];
      escaped += kHex[c & 15];
    }
  }
  if (escaped.starts_with("d3d11.")) escaped.replace(5, 1, "%2E");
  return "/dev/shm/quor." + escaped;
}

uint32_t EventWord(const std::string& name) {
  int fd = ::open(ShmFile(name).c_str(), O_RDONLY);
  if (fd < 0) return 0xFFFFFFFFu;
  uint32_t word = 0xFFFFFFFFu;
  // A short read may have filled part of the word, so the failure marker is put back.
  if (::pread(fd, &word, sizeof word, 64) != sizeof word) word = 0xFFFFFFFFu;
  ::close(fd);
  return word;
}

bool WaitForWaiters(const std::string& name, uint32_t count) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    uint32_t word = EventWord(name);
    // The waiter count is the low 16 bits. The marker is ruled out first, because its low half
    // would match a count of 65535.
    if (word != 0xFFFFFFFFu && (word & 0xFFFF) == count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

unsigned Mode(const std::filesystem::path& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return 0xFFFF;
  return info.st_mode & 07777;
}

}  // namespace Win32Test
