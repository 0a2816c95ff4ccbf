// Last error and FormatMessageW / LocalAlloc / LocalFree.
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "tests/win32/Win32TestSupport.h"

using Win32Test::Narrow;

namespace {

// Checks the message texts of FormatMessageW, the ownership rules of LocalAlloc and LocalFree, and
// the last error kept for each thread. The table of codes drives the first test, and the later
// ones probe refusals and buffer sizes. With these flags the function allocates the text itself,
// so callers pass the address of a pointer and release the result with LocalFree. Last error is
// read right after the call it belongs to, since a later call may replace it.
constexpr DWORD kSystemFlags =
    FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER;

// Every code this layer sets, and a word its text must contain.
struct CodeText {
  DWORD code;
  // Matched as a case-sensitive substring, so "Unicode" needs its capital and "valid" would also
  // be found inside "invalid".
  const char* word;
};
constexpr CodeText kCodes[] = {
    {ERROR_FILE_NOT_FOUND, "not found"},      {ERROR_PATH_NOT_FOUND, "path"},
    {ERROR_TOO_MANY_OPEN_FILES, "open"},       {ERROR_ACCESS_DENIED, "denied"},
    {ERROR_INVALID_HANDLE, "handle"},          {ERROR_NOT_ENOUGH_MEMORY, "memory"},
    {ERROR_GEN_FAILURE, "failed"},             {ERROR_NOT_SUPPORTED, "not supported"},
    {ERROR_FILE_EXISTS, "exists"},             {ERROR_INVALID_PARAMETER, "parameter"},
    {ERROR_DISK_FULL, "full"},                 {ERROR_INSUFFICIENT_BUFFER, "buffer"},
    {ERROR_INVALID_NAME, "name"},              {ERROR_MOD_NOT_FOUND, "module"},
    {ERROR_PROC_NOT_FOUND, "procedure"},       {ERROR_ALREADY_EXISTS, "already exists"},
    {ERROR_BAD_EXE_FORMAT, "valid"},           {ERROR_FILENAME_EXCED_RANGE, "long"},
    {ERROR_MR_MID_NOT_FOUND, "message"},       {ERROR_INVALID_ADDRESS, "view"},
    {ERROR_FILE_INVALID, "mapped"},            {ERROR_INVALID_SERVICE_CONTROL, "control"},
    {ERROR_SERVICE_ALREADY_RUNNING, "running"}, {ERROR_SERVICE_DOES_NOT_EXIST, "not installed"},
    {ERROR_SERVICE_NOT_ACTIVE, "not running"}, {ERROR_DATABASE_DOES_NOT_EXIST, "database"},
    {ERROR_SERVICE_MARKED_FOR_DELETE, "deleted"}, {ERROR_SERVICE_EXISTS, "installed"},
    {ERROR_NO_UNICODE_TRANSLATION, "Unicode"}, {ERROR_MAPPED_ALIGNMENT, "granularity"},
    {ERROR_UNKNOWN_REVISION, "revision"},      {ERROR_INVALID_ACL, "access control list"},
    {ERROR_INVALID_SECURITY_DESCR, "security descriptor"}, {ERROR_FILE_CORRUPT, "damaged"},
    {ERROR_RESOURCE_LANG_NOT_FOUND, "language"}, {ERROR_INVALID_WINDOW_HANDLE, "window handle"},
    {ERROR_CANNOT_FIND_WND_CLASS, "class"},    {ERROR_WINDOW_OF_OTHER_THREAD, "another thread"},
    {ERROR_CLASS_ALREADY_EXISTS, "already exists"}, {ERROR_CLASS_DOES_NOT_EXIST, "does not exist"},
    {ERROR_CLASS_HAS_WINDOWS, "windows"},      {ERROR_INVALID_INDEX, "index"},
    {ERROR_INVALID_THREAD_ID, "thread"},       {ERROR_RESOURCE_NAME_NOT_FOUND, "resource"},
    {ERROR_NOT_ENOUGH_QUOTA, "quota"},         {ERROR_INVALID_PIXEL_FORMAT, "pixel format"},
};

TEST(Win32Messages, EveryCodeOfTheLayerHasAnAllocatedEnglishText) {
  for (const auto& entry : kCodes) {
    SCOPED_TRACE(entry.code);
    LPWSTR buffer = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER turns the fifth argument into the address of a pointer, hence
    // the cast. The size argument is then a minimum to allocate, and 0 asks for none.
    DWORD length = FormatMessageW(kSystemFlags, nullptr, entry.code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                  reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    // The ending checked below takes three characters. With a shorter text, text.size() - 3 would
    // wrap around and substr would throw.
    ASSERT_GT(length, 2u);
    ASSERT_NE(buffer, nullptr);
    std::string text = Narrow(buffer);
    // The returned length leaves out the terminating null, so it matches the narrowed size as long
    // as each character narrows to one char.
    EXPECT_EQ(text.size(), length);
    EXPECT_NE(text.find(entry.word), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 3), ".\r\n");  // one sentence and a line break, as Windows ends them
    EXPECT_EQ(LocalFree(buffer), nullptr);
  }
}

TEST(Win32Messages, FailuresOfFormatMessage) {
  LPWSTR buffer = nullptr;
  SetLastError(0);
  // No text belongs to this code. The pointer has to stay null, so a caller has nothing to free
  // after a failure.
  EXPECT_EQ(FormatMessageW(kSystemFlags, nullptr, 0xC0DE, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
  EXPECT_EQ(buffer, nullptr);

  // The code itself has a text, so only the language can cause this failure. MAKELANGID(0x11, 1)
  // is (1 << 10) | 0x11 = 0x0411.
  EXPECT_EQ(FormatMessageW(kSystemFlags, nullptr, ERROR_ACCESS_DENIED, MAKELANGID(0x11, 1),
                           reinterpret_cast<LPWSTR>(&buffer), 0, nullptr),
            0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_LANG_NOT_FOUND));

  WCHAR small[8];
  // Without the allocate flag the text goes into the caller's array and the size counts WCHARs.
  // This text holds "denied" and ends in ".\r\n", at least 9 characters before the null, so 8
  // cannot hold it.
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, small, 8, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  WCHAR large[128];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, large, 128, nullptr);
  EXPECT_EQ(Narrow(large).size(), length);
}

TEST(Win32Messages, LocalFreeRefusesForeignAndReleasedBlocks) {
  // Without LMEM_MOVEABLE the handle is the block's address, which is why byte 15, the last of the
  // 16, can be read through a cast.
  HLOCAL block = LocalAlloc(LMEM_ZEROINIT, 16);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(static_cast<unsigned char*>(block)[15], 0);
  EXPECT_EQ(LocalFree(block), nullptr);
  // Released twice, or never ours: the block comes back with ERROR_INVALID_HANDLE.
  EXPECT_EQ(LocalFree(block), block);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  int onStack = 0;
  // LocalFree returns null on success and its argument on failure, so a stack address has to come
  // back unchanged.
  EXPECT_EQ(LocalFree(&onStack), &onStack);
  EXPECT_EQ(LocalFree(nullptr), nullptr);
  EXPECT_EQ(LocalAlloc(LMEM_MOVEABLE, 16), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Win32Messages, LastErrorBelongsToItsThread) {
  SetLastError(ERROR_ACCESS_DENIED);
  DWORD seen = 0;
  std::thread other([&] {
    seen = GetLastError();
    SetLastError(ERROR_INVALID_HANDLE);
  });
  // Joining makes it safe to read seen, and puts the other thread's SetLastError before the final
  // check, which would otherwise prove nothing.
  other.join();
  EXPECT_EQ(seen, 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

}  // namespace
