// Small Windows rules of named objects: the namespace prefixes, the view
// offset granularity, generic rights, what the access masks of a security
// descriptor mean for events and mappings, and names that look like the
// files of the Direct3D 11 layer's shared textures.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sddl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/win32/Win32TestSupport.h"

using Win32Test::W;

namespace {

// Tests how events and file mappings treat names, view offsets, access rights and security
// descriptors. Most cases make an object, reach it again through a second name or handle, and
// prove the result by signalling, waiting or mapping. Where the effect lies in the file system,
// they look at the file that Win32Test::ShmFile gives for the name. CreateMapping is the shared
// helper: it makes a named read-write mapping without a file of the caller's, and the caller
// closes the handle.
HANDLE CreateMapping(const std::string& name, DWORD size = 4096, SECURITY_ATTRIBUTES* attributes = nullptr) {
  return CreateFileMappingA(INVALID_HANDLE_VALUE, attributes, PAGE_READWRITE, 0, size, name.c_str());
}

TEST(Win32Rules, LocalNamesAreTheUnprefixedNamesAndDeeperPathsAreRefused) {
  // The unique names start with "Global\"; strip it for names of this session.
  const std::string bare = Win32Test::UniqueName("local").substr(7);
  // Manual-reset and signalled from the start, so the wait further down succeeds without using the
  // signal up.
  HANDLE local = CreateEventW(nullptr, TRUE, TRUE, W("Local\\" + bare).c_str());
  ASSERT_NE(local, nullptr);
  // Asks for an unsignalled event, but the object already exists and the initial state is ignored.
  // The call still returns a valid handle, and only the last error tells that nothing was created.
  HANDLE plain = CreateEventW(nullptr, TRUE, FALSE, W(bare).c_str());
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(WaitForSingleObject(plain, 0), WAIT_OBJECT_0);  // the state set through the other name
  HANDLE mapping = CreateMapping(bare + "-map");
  ASSERT_NE(mapping, nullptr);
  HANDLE viaLocal = OpenFileMappingA(FILE_MAP_READ, FALSE, ("Local\\" + bare + "-map").c_str());
  EXPECT_NE(viaLocal, nullptr) << GetLastError();
  // "Global\" is another namespace.
  EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, W("Global\\" + bare).c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // Taking the prefix off "Global\a\x" leaves "a\x", which still holds a backslash. The third name
  // has one without any prefix.
  for (const std::string& name : {"Global\\a\\" + bare, "Local\\a\\" + bare, "a\\" + bare}) {
    SCOPED_TRACE(name);
    SetLastError(0);
    EXPECT_EQ(CreateEventW(nullptr, FALSE, FALSE, W(name).c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(CreateMapping(name), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // A refused name must leave nothing behind, so the file is looked for after both attempts.
    EXPECT_FALSE(std::filesystem::exists(Win32Test::ShmFile(name)));
  }
  for (HANDLE h : {local, plain, mapping, viaLocal}) CloseHandle(h);
}

TEST(Win32Rules, NamesLikeTheSharedTexturesFilesAreOrdinaryNames) {
  // A live shared texture's file, made and held as that layer makes and
  // holds one ("/quor.d3d11." and its handle in 8 hex digits).
  char hex[9];
  // The process id fills bits 2 to 29 and the top two bits are fixed at 01. Process id 1000 gives
  // 4000, or 0xFA0, and so "40000FA0". The 8 digits and the null fill hex exactly.
  std::snprintf(hex, sizeof hex, "%08X", 0x40000000u | ((static_cast<unsigned>(::getpid()) << 2) & 0x3FFFFFFCu));
  const std::string texture = std::string("/quor.d3d11.") + hex;
  // O_EXCL makes the call fail if the file exists, so the test cannot write over a file that is
  // not its own.
  const int fd = ::shm_open(texture.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  const std::vector<char> bytes(4096, 0x5A);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  // The shared lock stays with fd until it is closed, so the file is held during all the event
  // calls below.
  ASSERT_EQ(::flock(fd, LOCK_SH), 0);

  // On Windows the textures' handles are no object names: the name is free.
  const std::string name = std::string("d3d11.") + hex;
  HANDLE event = CreateEventW(nullptr, FALSE, TRUE, W(name).c_str());
  EXPECT_NE(event, nullptr);
  // Zero means the event is new. ERROR_ALREADY_EXISTS would mean that the name had met an existing
  // object.
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  HANDLE again = OpenEventW(EVENT_ALL_ACCESS, FALSE, W(name).c_str());
  EXPECT_NE(again, nullptr);
  EXPECT_NE(Win32Test::ShmFile(name), std::filesystem::path("/dev/shm" + texture));
  CloseHandle(again);
  CloseHandle(event);

  std::vector<char> after(bytes.size());
  // The write left the file position at 4096, so the bytes are read from an explicit offset of 0.
  EXPECT_EQ(::pread(fd, after.data(), after.size(), 0), static_cast<ssize_t>(after.size()));
  EXPECT_EQ(after, bytes) << "the texture's file was changed";
  EXPECT_TRUE(std::filesystem::exists("/dev/shm" + texture));
  ::close(fd);
  ::shm_unlink(texture.c_str());
}

TEST(Win32Rules, ViewOffsetsAreMultiplesOfTheAllocationGranularity) {
  const std::string name = Win32Test::UniqueName("granularity");
  HANDLE mapping = CreateMapping(name, 3 * 65536);
  ASSERT_NE(mapping, nullptr);
  // These are 4096, 61440 and 69632: multiples of 4096, but none of 65536. A check against a
  // 4096-byte page would let them through.
  for (DWORD offset : {4096u, 65536u - 4096u, 65536u + 4096u}) {
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, offset, 4096), nullptr) << offset;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MAPPED_ALIGNMENT)) << offset;
  }
  // A size of 0 maps from the offset to the end: all 196608 bytes here, and the last 131072 in the
  // second view.
  auto* whole = static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  auto* second = static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 65536, 0));
  ASSERT_NE(whole, nullptr);
  ASSERT_NE(second, nullptr);
  // Byte 65543 of the whole view is byte 7 of the second one, so the value shows up there if both
  // views share memory.
  whole[65536 + 7] = 0x77;
  EXPECT_EQ(second[7], 0x77);
  UnmapViewOfFile(second);
  UnmapViewOfFile(whole);
  CloseHandle(mapping);
}

TEST(Win32Rules, GenericRightsMapToTheObjectsRights) {
  const std::string name = Win32Test::UniqueName("generic");
  // Auto-reset, so a successful wait uses up the signal and each case below can leave the event
  // unsignalled for the next one.
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, W(name).c_str());
  HANDLE mapping = CreateMapping(name + "-map");
  ASSERT_NE(event, nullptr);
  ASSERT_NE(mapping, nullptr);

  struct EventCase {
    DWORD access;
    bool canSet, canWait;
  };
  for (const EventCase& c : {EventCase{GENERIC_ALL, true, true}, EventCase{MAXIMUM_ALLOWED, true, true},
                             EventCase{GENERIC_WRITE, true, false}, EventCase{GENERIC_EXECUTE, false, true}}) {
    SCOPED_TRACE(c.access);
    HANDLE h = OpenEventW(c.access, FALSE, W(name).c_str());
    ASSERT_NE(h, nullptr) << GetLastError();
    EXPECT_EQ(SetEvent(h) != FALSE, c.canSet);
    // A handle without the right to set leaves the event unsignalled, so the creator's handle
    // signals it and the wait below has something to take.
    if (!c.canSet) SetEvent(event);
    // A handle without the right to wait has to give WAIT_FAILED. WAIT_TIMEOUT would mean that the
    // wait was allowed.
    EXPECT_EQ(WaitForSingleObject(h, 0), c.canWait ? WAIT_OBJECT_0 : WAIT_FAILED);
    if (!c.canWait) {
      // The refused wait took nothing, so the signal is taken here. Left set, it would let the
      // next case pass its wait without a working SetEvent.
      EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    }
    CloseHandle(h);
  }
  EXPECT_EQ(OpenEventW(0x100, FALSE, W(name).c_str()), nullptr);  // no right of an event
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  struct MappingCase {
    DWORD access;
    bool canWrite;
  };
  for (const MappingCase& c : {MappingCase{GENERIC_ALL, true}, MappingCase{MAXIMUM_ALLOWED, true},
                               MappingCase{GENERIC_READ, false}, MappingCase{GENERIC_READ | GENERIC_WRITE, true},
                               MappingCase{FILE_MAP_READ, false}}) {
    SCOPED_TRACE(c.access);
    HANDLE h = OpenFileMappingA(c.access, FALSE, (name + "-map").c_str());
    ASSERT_NE(h, nullptr) << GetLastError();
    void* reader = MapViewOfFile(h, FILE_MAP_READ, 0, 0, 0);
    EXPECT_NE(reader, nullptr);
    // The view asks for more than some handles were opened with. The right is checked against the
    // handle, although the mapping itself is read-write.
    void* writer = MapViewOfFile(h, FILE_MAP_WRITE, 0, 0, 0);
    EXPECT_EQ(writer != nullptr, c.canWrite);
    if (!writer) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    for (void* view : {reader, writer}) {
      if (view) UnmapViewOfFile(view);
    }
    CloseHandle(h);
  }
  CloseHandle(mapping);
  CloseHandle(event);
}

TEST(Win32Rules, AccessMasksAreReadAsEventAndSectionRights) {
  struct Case {
    const char* sddl;
    bool event;  // else a mapping
    // The permission bits expected on the object's file.
    unsigned mode;
  };
  // For a mapping, read access for everyone gives 0644 and read with write gives 0666. An event
  // has no read-only form, so the right to wait alone already gives 0666. In the last row the deny
  // entry takes SYNCHRONIZE out of GA, and the file stays at 0600.
  const Case cases[] = {
      {"D:(A;;0x4;;;WD)", false, 0644},       // SECTION_MAP_READ, not FILE_APPEND_DATA
      {"D:(A;;0x6;;;WD)", false, 0666},       // and SECTION_MAP_WRITE
      {"D:(A;;0x1;;;WD)", false, 0600},       // SECTION_QUERY maps nothing
      {"D:(A;;GR;;;WD)", false, 0644},
      {"D:(A;;0x100002;;;WD)", true, 0666},   // SYNCHRONIZE | EVENT_MODIFY_STATE
      {"D:(A;;0x100000;;;WD)", true, 0666},   // a waiter also writes the shared word
      {"D:(A;;GA;;;WD)(D;;0x100000;;;WD)", true, 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sddl);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(W(c.sddl).c_str(), SDDL_REVISION_1, &descriptor,
                                                                     nullptr));
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    // Each case needs a fresh name, because the attributes count only when the object is created,
    // not when an existing one is opened.
    const std::string name = Win32Test::UniqueName("masks");
    HANDLE h = c.event ? CreateEventW(&attributes, FALSE, FALSE, W(name).c_str()) : CreateMapping(name, 4096, &attributes);
    ASSERT_NE(h, nullptr) << GetLastError();
    EXPECT_EQ(Win32Test::Mode(Win32Test::ShmFile(name)), c.mode);
    CloseHandle(h);
    LocalFree(descriptor);
  }
}

}  // namespace
