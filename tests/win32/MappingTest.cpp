// File mappings: named ones across processes, their lifetime, views, and
// unnamed mappings of files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"
#include "tests/win32/Win32TestSupport.h"

using namespace std::chrono_literals;
using QuorTest::ChildProcess;
using Win32Test::W;

namespace {

constexpr DWORD kSize = 65536 + 3 * 4096 + 100;  // past one allocation granule, not a whole number of pages

HANDLE CreateNamed(const std::string& name, DWORD size = kSize) {
  return CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name.c_str());
}

// Opens the mapping, checks the parent's pattern, writes its own, reports.
QUOR_TEST_CHILD(MappingReadWrite) {
  HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, args.at(0).c_str());
  if (!mapping) return 10;
  auto* view = static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (!view) return 11;
  for (DWORD i = 0; i < kSize; ++i) {
    if (view[i] != static_cast<unsigned char>(i * 7)) return 12;
  }
  for (DWORD i = 0; i < kSize; ++i) view[i] = static_cast<unsigned char>(255 - i % 251);
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  return 0;
}

// Creates a mapping with a text in it and holds it until told to go.
QUOR_TEST_CHILD(MappingCreator) {
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, args.at(0).c_str());
  if (!mapping || GetLastError() != 0) return 10;
  auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 4096));
  if (!view) return 11;
  std::strcpy(view, "written by the creator");
  QuorTest::ChildSay("created");
  if (args.size() > 1 && args[1] == "crash") ::kill(::getpid(), SIGKILL);  // dies holding its handle
  if (QuorTest::ChildHear(10s) != "go") return 12;
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  return 0;
}

TEST(Win32Mappings, BytesWrittenByOneProcessAreReadByTheOther) {
  const std::string name = Win32Test::UniqueName("map");
  HANDLE mapping = CreateNamed(name);
  ASSERT_NE(mapping, nullptr);
  auto* view = static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, kSize));
  ASSERT_NE(view, nullptr);
  for (DWORD i = 0; i < kSize; ++i) view[i] = static_cast<unsigned char>(i * 7);

  ChildProcess child("MappingReadWrite", {name});
  ASSERT_EQ(child.wait(20s), 0);
  for (DWORD i = 0; i < kSize; ++i) ASSERT_EQ(view[i], static_cast<unsigned char>(255 - i % 251)) << i;
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_TRUE(CloseHandle(mapping));
}

TEST(Win32Mappings, AMappingOutlivesItsCreatorWhileAHandleRemains) {
  const std::string name = Win32Test::UniqueName("outlive");
  ChildProcess child("MappingCreator", {name});
  ASSERT_EQ(child.readLine(20s), "created");
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
  ASSERT_NE(mapping, nullptr);
  child.writeLine("go");
  ASSERT_EQ(child.wait(20s), 0);

  // The creator is gone; this handle keeps the object, name and bytes alive.
  HANDLE again = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
  ASSERT_NE(again, nullptr);
  auto* view = static_cast<const char*>(MapViewOfFile(again, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  EXPECT_STREQ(view, "written by the creator");
  EXPECT_TRUE(CloseHandle(again));
  EXPECT_TRUE(CloseHandle(mapping));
  // A view still holds the object after the last handle is closed.
  HANDLE viaView = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
  ASSERT_NE(viaView, nullptr) << GetLastError();
  EXPECT_TRUE(CloseHandle(viaView));
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(std::filesystem::exists(Win32Test::ShmFile(name)));
}

TEST(Win32Mappings, TheObjectOfAProcessThatDiedIsRecovered) {
  const std::string name = Win32Test::UniqueName("stale");
  {
    ChildProcess child("MappingCreator", {name, "crash"});
    ASSERT_EQ(child.readLine(20s), "created");
    EXPECT_EQ(child.wait(20s), 128 + SIGKILL);
  }
  // Its reference count says 1, but nobody holds it: opening finds nothing
  // (whether this open or a sweep of another process's removes it), and
  // creating makes a fresh object instead of returning the stale one.
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  ChildProcess again("MappingCreator", {name, "crash"});
  ASSERT_EQ(again.readLine(20s), "created");
  EXPECT_EQ(again.wait(20s), 128 + SIGKILL);
  SetLastError(0xDEAD);
  HANDLE fresh = CreateNamed(name, 4096);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(GetLastError(), 0u);
  auto* view = static_cast<const char*>(MapViewOfFile(fresh, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view[0], 0);
  UnmapViewOfFile(view);
  CloseHandle(fresh);
}

TEST(Win32Mappings, NamesCreatingOpeningAndViews) {
  const std::string name = Win32Test::UniqueName("names");
  HANDLE first = CreateNamed(name);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), 0u);
  // Creating it again returns the existing object, whatever size is asked.
  HANDLE second = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, W(name).c_str());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  void* whole = MapViewOfFile(second, FILE_MAP_READ, 0, 0, 0);
  ASSERT_NE(whole, nullptr);
  EXPECT_FALSE(MapViewOfFile(second, FILE_MAP_READ, 0, 0, kSize + 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(MapViewOfFile(second, FILE_MAP_READ, 0, 65536, kSize - 65535));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  auto* tail = static_cast<unsigned char*>(MapViewOfFile(first, FILE_MAP_WRITE, 0, 65536, 0));
  ASSERT_NE(tail, nullptr);
  tail[0] = 0x5A;
  EXPECT_EQ(static_cast<unsigned char*>(whole)[65536], 0x5A);
  EXPECT_TRUE(UnmapViewOfFile(tail));
  EXPECT_FALSE(UnmapViewOfFile(tail));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));

  // A read-only handle gives no writable view; an event cannot take the name.
  HANDLE reader = OpenFileMappingW(FILE_MAP_READ, FALSE, W(name).c_str());
  ASSERT_NE(reader, nullptr);
  EXPECT_FALSE(MapViewOfFile(reader, FILE_MAP_WRITE, 0, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(CreateEventW(nullptr, FALSE, FALSE, W(name).c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, W(name).c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  // "Global\" is part of the name: without it this is another object.
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, name.substr(7).c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  EXPECT_TRUE(UnmapViewOfFile(whole));
  for (HANDLE h : {first, second, reader}) EXPECT_TRUE(CloseHandle(h));
  EXPECT_FALSE(CloseHandle(first));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Win32Mappings, AForkedChildDoesNotCountOutItsParentsHandles) {
  const std::string name = Win32Test::UniqueName("fork");
  HANDLE first = CreateNamed(name, 4096);
  ASSERT_NE(first, nullptr);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child inherited the handle table, not the object: its closing (as
    // exit() would at the end of a death test) must leave the count alone.
    CloseHandle(first);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  HANDLE second = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(CloseHandle(first));
  HANDLE third = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
  EXPECT_NE(third, nullptr) << "the name went while a handle was open";
  for (HANDLE h : {second, third}) CloseHandle(h);
}

TEST(Win32Mappings, MemoryIsReservedWhenTheMappingIsCreated) {
  // More than the machine has fails the create, named or not, and leaves
  // nothing behind; it never "succeeds" to raise SIGBUS at a later write.
  const std::string huge = Win32Test::UniqueName("huge");
  for (const char* name : {huge.c_str(), static_cast<const char*>(nullptr)}) {
    SetLastError(0);
    EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 256, 0, name), nullptr);  // 1 TiB
    const DWORD error = GetLastError();
    EXPECT_TRUE(error == ERROR_COMMITMENT_LIMIT || error == ERROR_NOT_ENOUGH_MEMORY) << error;
  }
  EXPECT_FALSE(std::filesystem::exists(Win32Test::ShmFile(huge)));

  // What is granted is allocated at once, before any page is touched.
  const std::string name = Win32Test::UniqueName("reserved");
  HANDLE mapping = CreateNamed(name, 64u << 20);
  ASSERT_NE(mapping, nullptr);
  struct stat info;
  ASSERT_EQ(::stat(Win32Test::ShmFile(name).c_str(), &info), 0);
  EXPECT_GE(static_cast<uint64_t>(info.st_blocks) * 512, (64u << 20) + 4096u);
  CloseHandle(mapping);
}

TEST(Win32Mappings, ADamagedObjectIsReportedNotUsed) {
  const std::string name = Win32Test::UniqueName("damaged");
  HANDLE mapping = CreateNamed(name, 4096);
  ASSERT_NE(mapping, nullptr);
  {
    std::fstream raw(Win32Test::ShmFile(name), std::ios::in | std::ios::out | std::ios::binary);
    raw.seekp(16);
    const uint64_t absurd = 1ull << 40;  // a data size the object does not have
    raw.write(reinterpret_cast<const char*>(&absurd), sizeof absurd);
  }
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_CORRUPT));
  EXPECT_TRUE(CloseHandle(mapping));
}

TEST(Win32Mappings, UnnamedMappingsOfFiles) {
  const auto path = QuorTest::DriveC() / "data.bin";
  std::string content(5000, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
  std::ofstream(path, std::ios::binary) << content;
  std::ofstream(QuorTest::DriveC() / "empty.bin").close();

  HANDLE file = CreateFileW(W("C:\\data.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr);
  EXPECT_TRUE(CloseHandle(file));  // the mapping keeps the file
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, content.size());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::memcmp(view, content.data(), content.size()), 0);
  EXPECT_FALSE(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_TRUE(CloseHandle(mapping));

  HANDLE empty = CreateFileW(W("C:\\empty.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(empty, INVALID_HANDLE_VALUE);
  EXPECT_EQ(CreateFileMappingW(empty, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_INVALID));
  EXPECT_EQ(CreateFileMappingW(empty, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));  // a read-only file
  CloseHandle(empty);
}

}  // namespace
