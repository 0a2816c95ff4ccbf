// Named objects when processes die: waits of a killed waiter go away, the
// objects of killed processes are reclaimed whatever their names, holders
// that can only read keep an object alive, and an event made signalled is
// signalled for its very first opener.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/win32/Win32TestSupport.h"

using namespace std::chrono_literals;
using QuorTest::ChildProcess;
using Win32Test::W;

namespace {

// Blocks on the named event for ever (until killed).
QUOR_TEST_CHILD(BlockedWaiter) {
  HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, W(args.at(0)).c_str());
  if (!event) return 10;
  QuorTest::ChildSay("open");
  WaitForSingleObject(event, INFINITE);
  return 11;
}

// Creates a 64 MiB mapping and an event under the two names given, then ends
// the way args[2] says, without closing them.
QUOR_TEST_CHILD(DyingHolder) {
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64u << 20, args.at(0).c_str());
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, W(args.at(1)).c_str());
  if (!mapping || !event) return 10;
  auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  if (!view) return 11;
  std::memset(view, 1, 1 << 20);
  QuorTest::ChildSay("created");
  if (!QuorTest::ChildHear(20s)) return 12;
  const std::string& how = args.at(2);
  if (how == "kill") ::kill(::getpid(), SIGKILL);
  if (how == "term") ::kill(::getpid(), SIGTERM);  // not handled
  if (how == "abort") std::abort();
  if (how == "_exit") ::_exit(3);  // no exit hooks run
  std::this_thread::sleep_for(20s);
  return 13;
}

// Dies in the middle of creating a mapping, while its memory is reserved:
// the file size limit makes the kernel kill it there (SIGXFSZ).
QUOR_TEST_CHILD(DiesCreating) {
  const rlimit none{0, 0};
  const rlimit small{1 << 20, 1 << 20};
  if (::setrlimit(RLIMIT_CORE, &none) != 0 || ::setrlimit(RLIMIT_FSIZE, &small) != 0) return 9;
  CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64u << 20, args.at(0).c_str());
  return 10;
}

// Opens the mapping for reading only, reports what it reads, and on "check"
// reads again. Run as root it first becomes nobody, so that the object's
// permissions leave it a read-only descriptor as they would any other user.
QUOR_TEST_CHILD(ReadOnlyReader) {
  if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                           ::setresuid(65534, 65534, 65534) != 0)) {
    return 9;
  }
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, args.at(0).c_str());
  if (!mapping) return 10;
  const auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  if (!view) return 11;
  QuorTest::ChildSay(std::string("open:") + view);
  while (auto line = QuorTest::ChildHear(20s)) {
    if (*line != "check") break;
    QuorTest::ChildSay(view);
  }
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  return 0;
}

// Opens named objects from an exit hook, after the static destructors have
// run: what a thread that a host leaves running does while exit() tears the
// process down. The hook is registered before the layer first runs its
// sweep, so it runs after the layer's statics would have been destroyed.
void OpenAfterStaticsAreGone() {
  std::this_thread::sleep_for(150ms);  // past the sweep's interval
  for (int i = 0; i < 3; ++i) {
    if (OpenFileMappingA(FILE_MAP_READ, FALSE, Win32Test::UniqueName("absent-at-exit").c_str())) ::_exit(20);
    std::this_thread::sleep_for(120ms);
  }
}

QUOR_TEST_CHILD(OpensDuringExit) {
  std::atexit(OpenAfterStaticsAreGone);
  // Enough objects of the layer that a sweep step leaves a cursor behind.
  std::vector<HANDLE> held;
  for (int i = 0; i < 24; ++i) {
    held.push_back(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096,
                                      Win32Test::UniqueName("exit-sweep-" + std::to_string(i)).c_str()));
    if (!held.back()) return 10;
  }
  std::this_thread::sleep_for(150ms);
  if (OpenFileMappingA(FILE_MAP_READ, FALSE, Win32Test::UniqueName("absent").c_str())) return 11;
  for (HANDLE h : held) CloseHandle(h);
  std::exit(0);
}

// The futex word's count of blocked waiters.
uint32_t Blocked(const std::string& name) { return Win32Test::EventWord(name) & 0xFFFF; }

TEST(Win32Lifetime, TheWaitOfAKilledWaiterGoesAway) {
  // Whether the next SetEvent or the next instance that takes the dead
  // instance's slot notices the death, the release is never handed to it.
  for (const bool reopen : {false, true}) {
    SCOPED_TRACE(reopen ? "found by the next opener" : "found by SetEvent");
    const std::string name = Win32Test::UniqueName("deadwaiter");
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, W(name).c_str());
    ASSERT_NE(event, nullptr);
    {
      ChildProcess waiter("BlockedWaiter", {name});
      ASSERT_EQ(waiter.readLine(20s), "open");
      ASSERT_TRUE(Win32Test::WaitForWaiters(name, 1));
    }  // killed while blocked
    HANDLE other = reopen ? OpenEventW(EVENT_ALL_ACCESS, FALSE, W(name).c_str()) : nullptr;
    if (reopen) {
      ASSERT_NE(other, nullptr);
      EXPECT_EQ(Blocked(name), 0u);
    }

    ASSERT_TRUE(SetEvent(event));
    ASSERT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "the set went to the dead waiter";
    // Sets do not pile up like a semaphore's.
    ASSERT_TRUE(SetEvent(event));
    ASSERT_TRUE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    EXPECT_EQ(Blocked(name), 0u);

    // A live waiter is still released by one set.
    ChildProcess live("BlockedWaiter", {name});
    ASSERT_EQ(live.readLine(20s), "open");
    ASSERT_TRUE(Win32Test::WaitForWaiters(name, 1));
    ASSERT_TRUE(SetEvent(event));
    EXPECT_EQ(live.wait(20s), 11);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    if (other) CloseHandle(other);
    CloseHandle(event);
  }
}

TEST(Win32Lifetime, WaitsBeyondTheTrackedInstancesGoAwayToo) {
  // Every slot is owned by a live instance of this process, so the waiters
  // of the children have none: their waits must still vanish with them.
  const std::string name = Win32Test::UniqueName("slotless");
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, W(name).c_str());
  ASSERT_NE(event, nullptr);
  std::vector<HANDLE> instances;
  for (int i = 1; i < 256; ++i) {
    instances.push_back(OpenEventW(EVENT_ALL_ACCESS, FALSE, W(name).c_str()));
    ASSERT_NE(instances.back(), nullptr);
  }
  {
    ChildProcess waiter("BlockedWaiter", {name});
    ASSERT_EQ(waiter.readLine(20s), "open");
    std::this_thread::sleep_for(300ms);  // into its wait
  }  // killed while blocked
  ASSERT_TRUE(SetEvent(event));
  ASSERT_TRUE(ResetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "the set went to the dead waiter";
  EXPECT_EQ(Blocked(name), 0u);

  // A live waiter without a slot is still released by one set, and only one.
  ChildProcess live("BlockedWaiter", {name});
  ASSERT_EQ(live.readLine(20s), "open");
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(SetEvent(event));
  EXPECT_EQ(live.wait(20s), 11);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);

  // A slot given back is taken by the next instance, whose waits count again.
  CloseHandle(instances.back());
  instances.pop_back();
  ChildProcess tracked("BlockedWaiter", {name});
  ASSERT_EQ(tracked.readLine(20s), "open");
  EXPECT_TRUE(Win32Test::WaitForWaiters(name, 1));
  ASSERT_TRUE(SetEvent(event));
  EXPECT_EQ(tracked.wait(20s), 11);
  for (HANDLE h : instances) CloseHandle(h);
  CloseHandle(event);
}

TEST(Win32Lifetime, TheObjectsOfAProcessThatEndedAnyWayAreReclaimed) {
  // Our own object, held here, must survive every sweep.
  const std::string kept = Win32Test::UniqueName("kept");
  HANDLE keptHandle = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, kept.c_str());
  ASSERT_NE(keptHandle, nullptr);
  for (const char* how : {"kill", "term", "abort", "_exit"}) {
    SCOPED_TRACE(how);
    const std::string mapping = Win32Test::UniqueName("orphan-map");
    const std::string event = Win32Test::UniqueName("orphan-event");
    {
      ChildProcess holder("DyingHolder", {mapping, event, how});
      ASSERT_EQ(holder.readLine(20s), "created");
      holder.writeLine("die");
      EXPECT_NE(holder.wait(20s), -1);
    }
    // Nobody uses these names again: other creates and opens reclaim them.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline &&
           (std::filesystem::exists(Win32Test::ShmFile(mapping)) || std::filesystem::exists(Win32Test::ShmFile(event)))) {
      EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, Win32Test::UniqueName("absent").c_str()), nullptr);
      std::this_thread::sleep_for(20ms);
    }
    EXPECT_FALSE(std::filesystem::exists(Win32Test::ShmFile(mapping)));
    EXPECT_FALSE(std::filesystem::exists(Win32Test::ShmFile(event)));
  }
  EXPECT_TRUE(std::filesystem::exists(Win32Test::ShmFile(kept)));
  HANDLE again = OpenFileMappingA(FILE_MAP_READ, FALSE, kept.c_str());
  EXPECT_NE(again, nullptr);
  CloseHandle(again);
  CloseHandle(keptHandle);
}

TEST(Win32Lifetime, AnObjectWhoseCreatorDiedMakingItIsReclaimed) {
  const std::string name = Win32Test::UniqueName("half-made");
  ChildProcess creator("DiesCreating", {name});
  ASSERT_EQ(creator.wait(20s), 128 + SIGXFSZ);
  // Nobody uses the name again: other creates and opens reclaim it.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline && std::filesystem::exists(Win32Test::ShmFile(name))) {
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, Win32Test::UniqueName("absent").c_str()), nullptr);
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_FALSE(std::filesystem::exists(Win32Test::ShmFile(name)));
}

TEST(Win32Lifetime, AHolderThatCanOnlyReadKeepsTheMappingAlive) {
  const std::string name = Win32Test::UniqueName("reader");
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str());
  ASSERT_NE(mapping, nullptr);
  auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  std::strcpy(view, "first");
  // As for another user's process: permissions that allow reading only.
  ASSERT_EQ(::chmod(Win32Test::ShmFile(name).c_str(), 0444), 0);
  ChildProcess reader("ReadOnlyReader", {name});
  ASSERT_EQ(reader.readLine(20s), "open:first");
  ASSERT_EQ(::chmod(Win32Test::ShmFile(name).c_str(), 0666), 0);

  // The creator lets go; the reader's handle and view hold the object.
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_TRUE(CloseHandle(mapping));
  HANDLE again = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  auto* second = static_cast<char*>(MapViewOfFile(again, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second, "first");
  std::strcpy(second, "second");
  reader.writeLine("check");
  EXPECT_EQ(reader.readLine(20s), "second");
  reader.writeLine("go");
  EXPECT_EQ(reader.wait(20s), 0);
  UnmapViewOfFile(second);
  CloseHandle(again);
}

TEST(Win32Lifetime, AnEventCreatedSetIsSetForItsFirstOpener) {
  // The header's magic is written last: whoever sees it (an opener, or a peer
  // reading the documented layout as here) must see the initial state too,
  // or a waiter blocked at that moment sleeps through the signal.
  for (int round = 0; round < 20; ++round) {
    const std::string name = Win32Test::UniqueName("initial");
    const auto file = Win32Test::ShmFile(name);
    std::atomic<uint32_t> seen{0};
    std::atomic<bool> watching{false};
    std::thread watcher([&] {
      watching = true;
      const auto deadline = std::chrono::steady_clock::now() + 10s;
      while (std::chrono::steady_clock::now() < deadline) {
        int fd = ::open(file.c_str(), O_RDONLY);
        struct stat info;
        if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size < 4096) {
          if (fd >= 0) ::close(fd);
          continue;
        }
        void* page = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
        ::close(fd);
        if (page == MAP_FAILED) return;
        auto* words = static_cast<uint32_t*>(page);
        while (std::atomic_ref<uint32_t>(words[0]).load(std::memory_order_acquire) != 0x424F5551u) {
        }
        seen = std::atomic_ref<uint32_t>(words[16]).load() | 1u;  // the event word, at offset 64
        ::munmap(page, 4096);
        return;
      }
    });
    while (!watching) std::this_thread::yield();
    HANDLE event = CreateEventW(nullptr, TRUE, TRUE, W(name).c_str());
    watcher.join();
    ASSERT_NE(event, nullptr);
    ASSERT_NE(seen.load(), 0u) << "the watcher never saw the object";
    EXPECT_EQ(seen.load() & 0x80000000u, 0x80000000u) << "round " << round << ": magic visible, state unset";
    CloseHandle(event);
  }
}

}  // namespace

TEST(Win32Lifetime, ObjectsOpenWhileTheProcessExits) {
  ChildProcess child("OpensDuringExit");
  EXPECT_EQ(child.wait(30s), 0);
}

namespace {

// The lock around creates, opens and closes is an flock of /dev/shm itself:
// no lock file to leave behind, and the same lock the shared textures take.
TEST(Win32Lifetime, CreatesWaitForTheFlockOfTheSharedMemoryDirectory) {
  const int dir = ::open("/dev/shm", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir, 0);
  ASSERT_EQ(::flock(dir, LOCK_EX), 0);
  std::atomic<bool> created{false};
  const std::string name = Win32Test::UniqueName("dir-lock");
  HANDLE event = nullptr;
  std::thread creator([&] {
    event = CreateEventW(nullptr, FALSE, FALSE, W(name).c_str());
    created.store(true);
  });
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(created.load()) << "the create went ahead while another holder had the lock";
  ::close(dir);
  creator.join();
  EXPECT_TRUE(created.load());
  EXPECT_NE(event, nullptr);
  CloseHandle(event);
  EXPECT_FALSE(std::filesystem::exists(Win32Test::ShmFile(name)));
}

}  // namespace
