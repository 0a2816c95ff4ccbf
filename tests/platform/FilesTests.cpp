// MappedFile and WriteWholeFile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "common/errors/SystemErrorText.h"
#include "common/platform/Handles.h"
#include "common/platform/MappedFile.h"
#include "common/platform/Text.h"
#include "tests/support/TestEnvironment.h"

namespace {

using Quor::MappedFile;

// The bytes begin 3, 10, 17 and repeat only after 256, since 7 is odd. Content shifted by less
// than that is therefore noticed. Byte 219 is 219 * 7 + 3 = 1536, which is 0 in the low eight
// bits, so longer patterns also contain zeros.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  return bytes;
}

std::string WriteFile(const std::string& name, const std::string& bytes) {
  auto path = QuorTest::DriveC() / name;
  // Binary mode keeps line ends as they are. The temporary stream is closed at the end of this
  // statement, so the file is complete before its path is returned.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path.string();
}

TEST(MappedFile, ReadsSmallFilesAndMapsLargerOnes) {
  struct Case {
    size_t size;
    bool mapped;
  };
  // The sizes sit on both sides of the limit: up to 512 bytes the file is read into memory, from
  // 513 on it is mapped.
  for (const Case c : {Case{1, false}, Case{511, false}, Case{512, false}, Case{513, true}, Case{70000, true}}) {
    const std::string bytes = Pattern(c.size);
    const std::string path = WriteFile("file" + std::to_string(c.size), bytes);
    MappedFile file;
    ASSERT_TRUE(file.open(path, true)) << c.size;
    EXPECT_EQ(file.isMapped(), c.mapped) << c.size;
    auto data = file.data();
    ASSERT_EQ(data.size(), c.size);
    // The length is passed explicitly because the pattern may contain zero bytes, where a plain C
    // string would end.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data()), data.size()), bytes) << c.size;
  }
}

TEST(MappedFile, EmptyFileHasNoContent) {
  MappedFile file;
  // Opening an empty file succeeds, yet the data pointer is null, so callers have to go by the
  // size.
  ASSERT_TRUE(file.open(WriteFile("empty", ""), true));
  EXPECT_EQ(file.data().data(), nullptr);
  EXPECT_EQ(file.data().size(), 0u);
}

TEST(MappedFile, MissingFile) {
  const std::string missing = (QuorTest::DriveC() / "absent.config").string();
  const std::string missingDir = (QuorTest::DriveC() / "no-such-dir" / "absent.config").string();
  MappedFile file;
  // With false as the second argument a missing file is an ordinary answer, and so is a missing
  // directory. With true, as below, the same path throws.
  EXPECT_FALSE(file.open(missing, false));
  EXPECT_FALSE(file.open(missingDir, false));
  try {
    file.open(missing, true);
    FAIL() << "opened a missing file";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "open: " + Quor::SystemErrorText(ERROR_FILE_NOT_FOUND));
  }
}

TEST(MappedFile, ReopenReplacesTheContent) {
  MappedFile file;
  // 2000 bytes are above the limit for mapping and the 3 bytes that follow are below it, so the
  // second open has to drop the mapping as well as the content.
  ASSERT_TRUE(file.open(WriteFile("big", Pattern(2000)), true));
  ASSERT_TRUE(file.open(WriteFile("small", "abc"), true));
  EXPECT_FALSE(file.isMapped());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data().data()), file.data().size()), "abc");
}

// A file that ends before its announced size (it shrank after GetFileSize)
// must end the read loop with an error instead of spinning on empty reads.
TEST(MappedFile, ReadOfAShrunkenFileFails) {
  const std::string path = WriteFile("shrunk", Pattern(100));
  HANDLE handle = CreateFileW(Quor::Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  // Asking for 300 bytes of a 100-byte file plays the part of an outdated size: the first 100
  // bytes arrive, and after them ReadFile succeeds with nothing read.
  uint8_t buffer[300];
  try {
    MappedFile::ReadExactly(handle, buffer, sizeof buffer);
    ADD_FAILURE() << "read 300 bytes from a 100-byte file";
  } catch (const std::runtime_error& e) {
    // Only the prefix is compared, since the system's text after it may vary.
    EXPECT_EQ(std::string(e.what()).rfind("ReadFile: ", 0), 0u) << e.what();
  }
  Quor::CloseHandleChecked(handle);
}

TEST(WriteWholeFile, ReplacesContentByteForByte) {
  const std::string path = WriteFile("out", Pattern(5000));
  // The explicit length of 9 keeps the zero byte; without it the string would end after the 7
  // characters before it.
  const std::string bytes("A=1\r\nB=\0\n", 9);
  // The file held 5000 bytes, so anything left of the old content would make the result longer
  // than 9.
  Quor::WriteWholeFile(path, bytes.data(), bytes.size());
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses stop the compiler from reading this line as a function declaration.
  std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(back, bytes);

  const std::string unwritable = (QuorTest::DriveC() / "no-such-dir" / "out").string();
  try {
    // A path that cannot be opened is reported by an exception with a fixed text, without the
    // system's error message that MappedFile adds.
    Quor::WriteWholeFile(unwritable, "x", 1);
    FAIL() << "wrote into a missing directory";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "unable to open file");
  }
}

}  // namespace
