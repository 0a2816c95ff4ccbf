// Files, directories, path translation and the permissions a DACL asks for.
#include <gtest/gtest.h>
#include <sddl.h>
#include <sys/stat.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/TestEnvironment.h"
#include "tests/win32/Win32TestSupport.h"

using Win32Test::Mode;
using Win32Test::W;

namespace {

// Gives each test a known umask and a drive without the files these tests make. The helpers take
// Win32 paths for opening and host paths for reading back.
class Win32Files : public testing::Test {
 protected:
  void SetUp() override {
    // The mask decides the default modes the tests expect: 0777 becomes 0755 and 0666 becomes
    // 0644. It belongs to the whole process, so the old one is kept for TearDown.
    previousMask_ = ::umask(022);
    // What these tests make on the drive goes first, so that a test run
    // again in the same process meets the drive it met the first time.
    std::error_code ignored;
    for (const char* name : {"Data", "f.txt", "new.txt", "nulldacl"}) {
      std::filesystem::remove_all(QuorTest::DriveC() / name, ignored);
    }
    // Ten covers dir0 to dir7 and file0 to file7 from the eight DACL cases. With more than ten
    // cases this bound has to grow, or CREATE_NEW would meet old files on a second run.
    for (int n = 0; n < 10; ++n) {
      std::filesystem::remove_all(QuorTest::DriveC() / ("dir" + std::to_string(n)), ignored);
      std::filesystem::remove_all(QuorTest::DriveC() / ("file" + std::to_string(n)), ignored);
    }
  }
  void TearDown() override { ::umask(previousMask_); }

  // Failure is INVALID_HANDLE_VALUE, not null, and the caller closes the handle.
  static HANDLE Open(const std::string& path, DWORD access, DWORD disposition,
                     LPSECURITY_ATTRIBUTES attributes = nullptr) {
    return CreateFileW(W(path).c_str(), access, FILE_SHARE_READ, attributes, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
  }
  // Reads through the standard library and not through ReadFile, so content is checked
  // independently of the calls under test.
  static std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  mode_t previousMask_ = 0;
};

TEST_F(Win32Files, DriveAndPosixPathsNameTheSameFiles) {
  const auto drive = QuorTest::DriveC();
  SetLastError(0);
  // The parent directory is missing, which is ERROR_PATH_NOT_FOUND; a missing last component gives
  // ERROR_FILE_NOT_FOUND, as the dispositions test shows.
  HANDLE missingDir = Open("C:\\Data\\a.txt", GENERIC_WRITE, CREATE_NEW);
  EXPECT_EQ(missingDir, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  ASSERT_TRUE(CreateDirectoryW(W("C:\\Data").c_str(), nullptr));
  // A lower-case drive letter, forward slashes and a trailing slash must all lead to the directory
  // just made.
  EXPECT_FALSE(CreateDirectoryW(W("c:/Data/").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(CreateDirectoryW(W("C:\\No\\Such").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  HANDLE file = Open("C:\\Data\\a.txt", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The call before this open left ERROR_PATH_NOT_FOUND, so a zero here means that a successful
  // CREATE_NEW clears the last error itself.
  EXPECT_EQ(GetLastError(), 0u);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, "hello", 5, &written, nullptr));
  EXPECT_EQ(written, 5u);
  // Starts nonzero so that the zero checked below must have been written by the call.
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(file, &high), 5u);
  EXPECT_EQ(high, 0u);
  ASSERT_TRUE(CloseHandle(file));
  EXPECT_EQ(Slurp(drive / "Data" / "a.txt"), "hello");

  // The POSIX spelling of the same file, read back to its end and past it.
  HANDLE posix = Open((drive / "Data" / "a.txt").string(), GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(posix, INVALID_HANDLE_VALUE);
  char buffer[16] = {};
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(posix, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "hello");
  // Reading at the end of the file succeeds with zero bytes; it is not an error.
  ASSERT_TRUE(ReadFile(posix, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(read, 0u);
  // The handle was opened with GENERIC_READ alone, so the write is refused whatever the file's
  // mode.
  EXPECT_FALSE(WriteFile(posix, "x", 1, &written, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(posix);
}

TEST_F(Win32Files, DispositionsReportWhatTheyMet) {
  struct Case {
    DWORD disposition;
    bool opens;
    DWORD error;  // last error after the call
    const char* content;
  };
  std::ofstream(QuorTest::DriveC() / "f.txt") << "old";
  // Success does not mean a zero last error: OPEN_ALWAYS and CREATE_ALWAYS open the file and still
  // report ERROR_ALREADY_EXISTS. CREATE_NEW fails with the different code ERROR_FILE_EXISTS.
  const Case cases[] = {
      {CREATE_NEW, false, ERROR_FILE_EXISTS, "old"},    {OPEN_EXISTING, true, 0, "old"},
      {OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old"}, {CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
      {TRUNCATE_EXISTING, true, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.disposition);
    // Earlier rows may have emptied the file. The temporary stream closes at the end of the
    // statement, so the text is on disk before the open.
    std::ofstream(QuorTest::DriveC() / "f.txt") << "old";
    // Makes the rows that expect 0 prove that the call cleared the error.
    SetLastError(0xDEAD);
    HANDLE file = Open("C:\\f.txt", GENERIC_READ | GENERIC_WRITE, c.disposition);
    EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens);
    EXPECT_EQ(GetLastError(), c.error);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    EXPECT_EQ(Slurp(QuorTest::DriveC() / "f.txt"), c.content);
  }
  EXPECT_EQ(Open("C:\\none.txt", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // SetUp removed new.txt, so OPEN_ALWAYS creates it here and reports 0 where an existing file
  // gave ERROR_ALREADY_EXISTS.
  HANDLE fresh = Open("C:\\new.txt", GENERIC_WRITE, OPEN_ALWAYS);
  EXPECT_EQ(GetLastError(), 0u);
  CloseHandle(fresh);
  EXPECT_EQ(Open("C:\\", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);  // a directory
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// Attributes built from an SDDL string (null: no attributes at all).
struct Attributes {
  explicit Attributes(const char* sddl) {
    if (!sddl) return;
    // The conversion allocates the descriptor, which this object then owns until its destructor
    // frees it with LocalFree.
    EXPECT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(W(sddl).c_str(), SDDL_REVISION_1, &descriptor,
                                                                     nullptr));
    value = {sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
  }
  ~Attributes() { LocalFree(descriptor); }
  // Points into this object, so the object has to live through the calls that use the result.
  LPSECURITY_ATTRIBUTES get() { return descriptor ? &value : nullptr; }
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  SECURITY_ATTRIBUTES value{};
};

TEST_F(Win32Files, DaclsDecidePermissionsOfDirectoriesAndFiles) {
  struct Case {
    const char* sddl;
    unsigned directory;
    unsigned file;
  };
  // A file gets its directory's mode without the execute bits. An explicit DACL bypasses the
  // umask: full access for Everyone gives 0777, where the mask of 022 would have left 0755. A null
  // DACL lets everybody in, while an empty one leaves only the owner's bits.
  const Case cases[] = {
      {nullptr, 0755, 0644},                           // default rights: the umask applies
      {"D:(A;OICI;FA;;;WD)", 0777, 0666},              // Everyone, full access
      {"D:NO_ACCESS_CONTROL", 0777, 0666},             // a null DACL
      {"D:(A;OICI;FR;;;WD)", 0755, 0644},              // Everyone may read
      {"D:(A;;GA;;;WD)(D;;GW;;;WD)", 0755, 0644},      // a deny entry takes write away
      {"D:(A;OICI;FA;;;BA)", 0700, 0600},              // no entry for Everyone
      {"D:", 0700, 0600},                              // an empty DACL
      {"D:(A;OICIIO;FA;;;WD)", 0700, 0600},            // inherit-only: not for the object itself
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sddl ? c.sddl : "(none)");
    Attributes attributes(c.sddl);
    const std::string dir = "C:\\dir" + std::to_string(n);
    // The number moves on only here, so a case's directory and file share it. Below, substr(3)
    // cuts the "C:\" and leaves a name such as dir0.
    const std::string file = "C:\\file" + std::to_string(n++);
    ASSERT_TRUE(CreateDirectoryW(W(dir).c_str(), attributes.get()));
    EXPECT_EQ(Mode(QuorTest::DriveC() / dir.substr(3)), c.directory);
    HANDLE handle = Open(file, GENERIC_WRITE, CREATE_NEW, attributes.get());
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    CloseHandle(handle);
    EXPECT_EQ(Mode(QuorTest::DriveC() / file.substr(3)), c.file);
  }

  // The absolute form with a present but null DACL, as sync signals build it.
  SECURITY_DESCRIPTOR descriptor;
  ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
  // TRUE says that a DACL is present and the null pointer that it restricts nobody.
  ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE));
  SECURITY_ATTRIBUTES open{sizeof open, &descriptor, FALSE};
  ASSERT_TRUE(CreateDirectoryW(W("C:\\nulldacl").c_str(), &open));
  EXPECT_EQ(Mode(QuorTest::DriveC() / "nulldacl"), 0777u);
  // Opening an existing file does not change its permissions.
  HANDLE existing = Open("C:\\file0", GENERIC_WRITE, OPEN_ALWAYS, &open);
  CloseHandle(existing);
  // file0 comes from the first case, made without attributes. Had the null DACL been applied on
  // opening, the mode would be 0666.
  EXPECT_EQ(Mode(QuorTest::DriveC() / "file0"), 0644u);
}

}  // namespace
