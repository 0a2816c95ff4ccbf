// Whole-file reading: small files are read into a buffer, larger ones mapped.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace Quor {

class MappedFile {
 public:
  // Files up to this size are read; larger ones are mapped.
  static constexpr DWORD kReadLimit = 512;

  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Opens the file and makes its whole content available through data().
  // Returns false only when mustExist is false and the file is missing or not
  // readable for lack of rights (Win32 errors 2, 3 and 5); every other
  // failure throws std::runtime_error ("open: " + the error text, ...).
  bool open(const std::string& path, bool mustExist);

  // The content; an empty file has no data pointer.
  std::span<const uint8_t> data() const noexcept { return {content_, size_}; }
  // Whether the content is a mapped view (false: read into a buffer).
  bool isMapped() const noexcept { return view_ != nullptr; }

  // Reads exactly `size` bytes from the current position of `file`. A file
  // that ends early (it shrank since its size was taken) ends the loop and
  // throws instead of waiting for bytes that will never come.
  static void ReadExactly(HANDLE file, uint8_t* buffer, DWORD size);

 private:
  void close() noexcept;

  HANDLE file_ = nullptr;
  HANDLE mapping_ = nullptr;
  void* view_ = nullptr;
  DWORD size_ = 0;
  std::unique_ptr<uint8_t[]> buffer_;
  const uint8_t* content_ = nullptr;
};

// Replaces the file's content with the bytes given (no newline translation).
// Throws std::runtime_error("unable to open file") when it cannot be opened.
void WriteWholeFile(const std::string& path, const void* data, size_t length);

}  // namespace Quor
