// Exclusive, Optional, NotNull, SysVal and handle closing.
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <typeinfo>
#include <vector>

#include "common/errors/SystemErrorText.h"
#include "common/platform/Exclusive.h"
#include "common/platform/Handles.h"
#include "common/platform/NotNull.h"
#include "common/platform/Optional.h"
#include "common/platform/SysVal.h"
#include "common/platform/Text.h"
#include "tests/support/LogCapture.h"

namespace {

using namespace Quor;

// Four threads add 2000 elements each, so 8000 must arrive. The object returned by lock() is a
// temporary that lives to the end of the statement, so the mutex is held for the whole push_back.
// Without that, concurrent growth of the vector would be a data race.
TEST(Exclusive, SerialisesAccessFromThreads) {
  Exclusive<std::vector<int>> values;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while earlier threads still run; values
    // is captured by reference because it is the shared object under test.
    threads.emplace_back([&values, t] {
      for (int i = 0; i < 2000; ++i) values.lock()->push_back(t);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(values.lock()->size(), 8000u);
}

TEST(Exclusive, MisuseAfterUnlock) {
  Exclusive<int> value(7);
  auto access = value.lock();
  EXPECT_EQ(*access, 7);
  access.unlock();
  try {
    *access = 8;
    FAIL() << "write after unlock went through";
  } catch (const std::runtime_error& e) {
    // typeid names differ between compilers, so the expected text is built from typeid instead of
    // being written out.
    EXPECT_EQ(std::string(e.what()), std::string("Exclusive<") + typeid(int).name() + "> accessed while unlocked");
  }
  try {
    access.unlock();
    FAIL() << "second unlock went through";
  } catch (const std::system_error& e) {
    // A repeated unlock reports a different exception type from an access while unlocked, so each
    // misuse has its own handler.
    EXPECT_EQ(e.code(), std::errc::operation_not_permitted);
  }
  // The early unlock really released the mutex.
  EXPECT_EQ(*value.lock(), 7);
}

// Counts living instances, so a skipped or doubled destructor shows up as a wrong total. Declaring
// the copy constructor suppresses the implicit move constructor, so moves are counted as copies
// too. Assignment creates no object and rightly leaves the count alone.
struct Counted {
  static inline int alive = 0;
  int value;
  explicit Counted(int v) : value(v) { ++alive; }
  Counted(const Counted& other) : value(other.value) { ++alive; }
  ~Counted() { --alive; }
};

TEST(Optional, DisengagedAccessAndLifetime) {
  {
    Optional<Counted> empty;
    EXPECT_FALSE(empty.has_value());
    try {
      (void)empty.value();
      FAIL() << "no exception";
    } catch (const BadOptionalAccess& e) {
      EXPECT_STREQ(e.what(), "Attempt to access value of a disengaged optional object");
    }
    EXPECT_THROW((void)*empty, std::exception);

    Optional<Counted> full(Counted(3));
    // The temporary Counted(3) is gone by now, leaving one instance in full; this copy makes two.
    Optional<Counted> copy = full;
    EXPECT_EQ(copy->value, 3);
    EXPECT_EQ(Counted::alive, 2);
    // Assigning a disengaged optional must destroy the held value, taking the count from 2 to 1.
    copy = empty;
    EXPECT_FALSE(copy);
    EXPECT_EQ(Counted::alive, 1);
    // emplace on an engaged optional has to destroy the 3 as well as build the 4, so the count
    // stays at 1.
    full.emplace(4);
    EXPECT_EQ(full->value, 4);
    EXPECT_EQ(Counted::alive, 1);
  }
  EXPECT_EQ(Counted::alive, 0);
}

// Returns the exception text, or "(accepted)" if construction succeeds. The value is taken by
// value and moved on so that move-only types such as unique_ptr work.
template <class T>
std::string NullText(T value) {
  try {
    NotNull<T> guarded(std::move(value));
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(accepted)";
}

TEST(NotNull, RejectsNullPointersAndSpans) {
  int target = 5;
  // The template argument is spelled out because a bare nullptr would deduce std::nullptr_t
  // instead of int*.
  EXPECT_EQ(NullText<int*>(nullptr), std::string("null ptr of type ") + typeid(int*).name());
  EXPECT_EQ(NullText(std::unique_ptr<int>()), std::string("null ptr of type ") + typeid(std::unique_ptr<int>).name());
  // A null span is refused only when it claims elements: null with length 3 fails, while the
  // default span, null with length 0, passes.
  EXPECT_EQ(NullText(std::span<const uint8_t>(static_cast<const uint8_t*>(nullptr), 3)),
            std::string("null ptr of type ") + typeid(std::span<const uint8_t>).name());
  EXPECT_EQ(NullText(std::span<const uint8_t>()), "(accepted)");
  EXPECT_EQ(NullText(&target), "(accepted)");

  NotNull<std::unique_ptr<int>> owned(std::make_unique<int>(9));
  EXPECT_EQ(*owned, 9);
}

TEST(SysVal, CapturesTheErrorOfAFailedCall) {
  auto failing = [](int) -> HANDLE {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  };
  // The first argument is the return value that means failure; the callable and its arguments
  // follow.
  auto failed = SysCall(INVALID_HANDLE_VALUE, failing, 1);
  // Overwriting the thread's last error shows that the result kept its own copy, taken at the time
  // of the call: ERROR_INVALID_PARAMETER, which is 87.
  SetLastError(0);
  ASSERT_TRUE(failed.hasError());
  EXPECT_EQ(failed.error().code, 87u);
  EXPECT_FALSE(failed);
  try {
    (void)failed.value();
    FAIL() << "value of a failed call";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "SysVal used unchecked");
  }

  // A success clears the error even when the thread's last error is stale.
  SetLastError(ERROR_ACCESS_DENIED);
  // Here 0 means failure, so a returned 1 is a success and the stale access-denied code must not
  // be picked up.
  auto ok = SysCall(0, [] { return BOOL{1}; });
  EXPECT_FALSE(ok.hasError());
  EXPECT_EQ(ok.value(), 1);
}

TEST(SysVal, RealCallThatFails) {
  // CreateFileW reports failure as INVALID_HANDLE_VALUE, not null. The temporary wide string lives
  // until the full expression ends, so its c_str() stays valid during the call.
  auto missing = SysCall(INVALID_HANDLE_VALUE, CreateFileW, Utf8ToWide("/nonexistent-dir/none.txt").c_str(), GENERIC_READ, FILE_SHARE_READ,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_TRUE(missing.hasError());
  EXPECT_TRUE(missing.error().code == ERROR_PATH_NOT_FOUND || missing.error().code == ERROR_FILE_NOT_FOUND)
      << missing.error().code;
}

TEST(CloseHandleChecked, ClearsTheVariableAndLogsFailures) {
  HANDLE none = nullptr;
  CloseHandleChecked(none);
  EXPECT_EQ(none, nullptr);

  // A made-up value that is expected not to name an open handle, so that closing it fails with
  // ERROR_INVALID_HANDLE. The variable must become null even then.
  HANDLE bogus = reinterpret_cast<HANDLE>(uintptr_t{0x5A5A0});
  CloseHandleChecked(bogus);
  EXPECT_EQ(bogus, nullptr);
  EXPECT_EQ(QuorTest::LogCapture::instance().count("Error closing handle: " + SystemErrorText(ERROR_INVALID_HANDLE), 'E'),
            1);
}

}  // namespace
