// Named shared memory across two real processes, the size rules and the
// region's lifetime.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "common/errors/SystemErrorText.h"
#include "ipc/ConstSharedMemory.h"
#include "ipc/SharedMemoryRegion.h"
#include "ipc/StorageSize.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LogCapture.h"

namespace {

using namespace std::chrono_literals;

// Exercises named Windows file mappings through Quor::OpenSharedMemory and
// Quor::ConstSharedMemory. A test that needs a region creates the mapping itself and holds the
// handle, then opens it by name and checks contents, error text or log lines. A mapping lives
// until its last handle and view are gone, so the order of closing matters throughout. The size
// below is shared by the parent and the child process, which must agree on it.
constexpr size_t kLayerBytes = 1008;

// Mapping names are visible to other processes, so the process id keeps simultaneous runs apart.
// Within one process the same argument gives the same name, so each region needs its own.
std::string UniqueName(const char* what) {
  return std::string("Global\\quor-test-") + what + "-" + std::to_string(GetCurrentProcessId());
}

// The value wraps at 256 and repeats only every 256 bytes, so shifted or missing data shows: index
// 0 gives 3, 36 gives 255, and 37 gives 262 - 256 = 6.
unsigned char Pattern(size_t i) { return static_cast<unsigned char>(i * 7 + 3); }

// INVALID_HANDLE_VALUE asks for memory backed by the paging file instead of a disk file. The
// caller owns the handle and must close it.
HANDLE CreateMapping(const std::string& name, DWORD bytes) {
  return CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, bytes, name.c_str());
}

std::string OpenFailure(const std::string& name, size_t bytes, bool readOnly) {
  try {
    (void)Quor::OpenSharedMemory(name, bytes, readOnly);
  } catch (const std::runtime_error& e) {
    // The exception text is handed back for comparison. A region that does open is dropped at
    // once, and the word returned below then fails the comparison legibly.
    return e.what();
  }
  return "opened";
}

// Opens a region created by the parent, writable, and fills it.
QUOR_TEST_CHILD(WriteLayerPattern) {
  auto region = Quor::OpenSharedMemory(args.at(0), kLayerBytes, false);
  // The parent expects an exit code of 0, so a wrong size fails its test.
  if (region->size() != kLayerBytes) return 1;
  for (size_t i = 0; i < kLayerBytes; ++i) region->view()[i] = std::byte{Pattern(i)};
  return 0;
}

TEST(SharedMemory, CrossesProcessesAndOutlivesItsCreator) {
  const std::string name = UniqueName("cross");
  HANDLE creator = CreateMapping(name, kLayerBytes);
  ASSERT_NE(creator, nullptr);
  QuorTest::ChildProcess child("WriteLayerPattern", {name});
  // Waiting for the child to end is the only synchronization between writer and reader, so it must
  // come before the first read.
  ASSERT_EQ(child.wait(20s), 0);

  // An optional lets the test release this region at a chosen point with reset.
  std::optional<Quor::ConstSharedMemory> first;
  first.emplace(name, kLayerBytes);
  ASSERT_EQ(first->size(), kLayerBytes);
  for (size_t i = 0; i < kLayerBytes; ++i) ASSERT_EQ(std::to_integer<unsigned char>(first->view()[i]), Pattern(i)) << i;

  // The creator goes; the mapping stays while a handle to it exists.
  ASSERT_TRUE(CloseHandle(creator));
  {
    // Opening by name still works only because the first region holds the mapping.
    Quor::ConstSharedMemory second(name, kLayerBytes);
    EXPECT_EQ(std::to_integer<unsigned char>(second.view()[kLayerBytes - 1]), Pattern(kLayerBytes - 1));
  }
  // The creator and the second region are already gone, so this drops the last hold and the name
  // with it. System error 2 is file not found.
  first.reset();
  EXPECT_EQ(OpenFailure(name, kLayerBytes, true),
            "Unable to open shared mem at " + name + ": OpenFileMapping " + Quor::SystemErrorText(2));
}

TEST(SharedMemory, OpeningFailuresLeaveNothingOpen) {
  const std::string missing = UniqueName("missing");
  QuorTest::LogCapture::instance().collect(0ms);
  EXPECT_EQ(OpenFailure(missing, 64, true),
            "Unable to open shared mem at " + missing + ": OpenFileMapping " + Quor::SystemErrorText(2));

  // A view larger than the mapping cannot be made; the handle opened on the
  // way must be closed again, so the name disappears with its creator.
  const std::string small = UniqueName("small");
  HANDLE creator = CreateMapping(small, 4096);
  ASSERT_NE(creator, nullptr);
  // The mapping has 4096 bytes and the view asks for 1048576, so opening succeeds and mapping the
  // view fails.
  const std::string tooLarge = OpenFailure(small, 1 << 20, false);
  // With position 0, rfind can match only at the start, so this is a prefix test that leaves the
  // system's own error text open.
  EXPECT_EQ(tooLarge.rfind("Unable to open shared mem at " + small + ": Unable to map file ", 0), 0u) << tooLarge;
  ASSERT_TRUE(CloseHandle(creator));
  // A handle leaked by the failed attempt would keep the mapping alive, and this would return
  // "opened".
  EXPECT_EQ(OpenFailure(small, 64, true),
            "Unable to open shared mem at " + small + ": OpenFileMapping " + Quor::SystemErrorText(2));
}

TEST(SharedMemory, LogsOneOpenAndOneCloseLine) {
  const std::string name = UniqueName("log");
  HANDLE creator = CreateMapping(name, kLayerBytes);
  ASSERT_NE(creator, nullptr);
  QuorTest::LogCapture::instance().collect(0ms);
  {
    // The region is destroyed at the end of this block, so its closing line is written before the
    // records are collected.
    auto region = Quor::OpenSharedMemory(name, kLayerBytes, false);
    region->view()[0] = std::byte{42};  // writable
    EXPECT_FALSE(region->readOnly());
  }
  // The close is the last line; the open can be the process's first record,
  // which a loaded machine takes longer than the quiet time to bring.
  const auto records = QuorTest::LogCapture::instance().collectUntil("Closing shared memory at: ", 'D');
  int opened = 0, closed = 0;
  for (const auto& r : records) {
    opened += r.level == 'D' && r.text.find("Opened shared memory at: ") == 0 &&
              r.text.find(" " + std::to_string(kLayerBytes)) != std::string::npos;
    closed += r.level == 'D' && r.text.find("Closing shared memory at: ") == 0;
  }
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(closed, 1);
  CloseHandle(creator);
}

TEST(SharedMemory, CheckSizeRefusesShortRegions) {
  const std::string name = UniqueName("size");
  HANDLE creator = CreateMapping(name, 4096);
  ASSERT_NE(creator, nullptr);
  // CheckSize compares just the two numbers it is given: 460936 against 460936 passes although
  // this region has 4096 bytes. The region supplies the name in the message.
  Quor::ConstSharedMemory region(name, 4096);
  struct Case {
    size_t required, actual;
    bool passes;
  };
  // The limit is inclusive: one byte short is refused, an equal or larger size passes, and zero
  // required passes with zero present.
  for (const Case& c : {Case{460936, 460935, false}, Case{460936, 460936, true}, Case{0, 0, true},
                        Case{1, 0, false}, Case{184, 4096, true}}) {
    SCOPED_TRACE(std::to_string(c.required) + ", " + std::to_string(c.actual));
    if (c.passes) {
      EXPECT_NO_THROW(region.CheckSize(c.required, c.actual));
    } else {
      try {
        region.CheckSize(c.required, c.actual);
        ADD_FAILURE() << "no exception";
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Shared memory size mismatch for " + name + ": " + std::to_string(c.required) +
                                             ", " + std::to_string(c.actual));
      }
    }
  }
  CloseHandle(creator);
}

TEST(SharedMemory, StorageSizeByDataType) {
  using Quor::DataType;
  struct Case {
    DataType type;
    int version;
    int size;
  };
  // The headset state grows from 168 to 184 bytes between versions 13 and 14, so both sides of
  // that step are checked, along with version 0.
  for (const Case& c : {Case{DataType::HeadsetState, 18, 184}, Case{DataType::HeadsetState, 14, 184},
                        Case{DataType::HeadsetState, 13, 168}, Case{DataType::HeadsetState, 0, 168},
                        Case{DataType::Orientation, 18, 784}, Case{DataType::Position, 18, 784},
                        Case{DataType::Gaze, 18, 1440}, Case{DataType::EyeImage, 18, 460936},
                        Case{DataType::PositionImage, 18, 921736}, Case{DataType::Metrics, 18, 512}}) {
    EXPECT_EQ(Quor::GetStorageSize(c.type, c.version), c.size) << static_cast<int>(c.type) << " v" << c.version;
  }
  struct Bad {
    DataType type;
    const char* text;
  };
  // A type without a storage size throws instead of returning one. The text names a known type and
  // gives the bare number for a value such as 7.
  for (const Bad& b : {Bad{DataType::Message, "GetStorageSize unhandled: DataType::Message"},
                       Bad{DataType(7), "GetStorageSize unhandled: DataType(7)"}}) {
    try {
      (void)Quor::GetStorageSize(b.type, 18);
      ADD_FAILURE() << b.text;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), b.text);
    }
  }
}

}  // namespace
