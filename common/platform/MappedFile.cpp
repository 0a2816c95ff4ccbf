#include "common/platform/MappedFile.h"

#include <boost/filesystem/fstream.hpp>

#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"
#include "common/platform/Handles.h"
#include "common/platform/SysVal.h"
#include "common/platform/Text.h"

namespace Quor {

MappedFile::~MappedFile() { close(); }

void MappedFile::close() noexcept {
  if (view_ && !UnmapViewOfFile(view_)) {
    LastError error = LastError::Capture();
    LogStream(LogLevel::Warning, "munmap: ") << error;
  }
  view_ = nullptr;
  CloseHandleChecked(mapping_);
  CloseHandleChecked(file_);
  buffer_.reset();
  content_ = nullptr;
  size_ = 0;
}

bool MappedFile::open(const std::string& path, bool mustExist) {
  close();
  auto file = SysCall(INVALID_HANDLE_VALUE, CreateFileW, Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file.hasError()) {
    const DWORD code = file.error().code;
    if (!mustExist && (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_ACCESS_DENIED)) {
      return false;
    }
    (ThrowStream("open: ") << file.error()).raise();
  }
  file_ = file.value();

  auto size = SysCall(INVALID_FILE_SIZE, GetFileSize, file_, nullptr);
  if (size.hasError()) (ThrowStream("GetFileSize: ") << size.error()).raise();
  size_ = size.value();
  if (size_ == 0) return true;

  if (size_ > kReadLimit) {
    // A mapping that cannot be made is a programming or system fault, not a
    // file problem: its SysVal is used unchecked on purpose.
    mapping_ = SysCall(nullptr, CreateFileMappingW, file_, nullptr, PAGE_READONLY, 0, 0, nullptr).value();
    auto view = SysCall(nullptr, MapViewOfFile, mapping_, FILE_MAP_READ, 0, 0, SIZE_T{size_});
    if (!view.hasError()) {
      view_ = view.value();
      content_ = static_cast<const uint8_t*>(view_);
      return true;
    }
    LogStream(LogLevel::Warning, "Unable to map ") << path << ":" << view.error();
  }

  buffer_ = std::make_unique<uint8_t[]>(size_);
  ReadExactly(file_, buffer_.get(), size_);
  content_ = buffer_.get();
  return true;
}

void MappedFile::ReadExactly(HANDLE file, uint8_t* buffer, DWORD size) {
  DWORD done = 0;
  while (done < size) {
    DWORD got = 0;
    auto ok = SysCall(0, ReadFile, file, buffer + done, size - done, &got, nullptr);
    if (ok.hasError()) (ThrowStream("ReadFile: ") << ok.error()).raise();
    if (got == 0) (ThrowStream("ReadFile: file ended after ") << done << " of " << size << " bytes").raise();
    done += got;
  }
}

void WriteWholeFile(const std::string& path, const void* data, size_t length) {
#if defined(_WIN32)
  WString wide = Utf8ToWide(path);
  boost::filesystem::path native(std::wstring(wide.begin(), wide.end()));
#else
  boost::filesystem::path native(path);
#endif
  boost::filesystem::ofstream out(native, std::ios::out | std::ios::binary | std::ios::trunc);
  if (!out.is_open()) ThrowStream("unable to open file").raise();
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(length));
  out.close();
}

}  // namespace Quor
