/*
 * Checks the text that Quor::CurrentExceptionText gives for the exception being handled, by
 * throwing values of many types and calling it inside catch (...). A table covers the types, and
 * two further tests cover calls outside a handler and within nested ones.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/errors/CurrentExceptionText.h"
#include "common/errors/Exception.h"

namespace {

// The throw is wrapped in a function so that it happens inside the loop's try block, not while the
// table is built.
struct Thrown {
  const char* what;
  std::function<void()> raise;
  std::string expected;
};

struct Opaque {
  int value = 1;
};

// Its address is an int*, a pointer that is not a character string.
int gTarget = 0;
const char* const kText = "broken pipe";

TEST(CurrentExceptionText, EveryKindInBranchOrder) {
  // Handlers match by type without arithmetic conversions, so 42 and 42L give different texts, and
  // an enum is not taken for an int. The null Opaque pointer shows that the pointer's type
  // decides, not its value.
  const std::vector<Thrown> cases = {
      // The public exception derives from std::exception: its code must win.
      {"public exception", [] { throw QuorPublic::Exception(QuorPublic::ErrorCode::API_Timeout); },
       "QuorPublic::ErrorCode::API_Timeout"},
      {"runtime_error", [] { throw std::runtime_error("open: failed"); }, "open: failed"},
      {"derived standard exception", [] { throw std::out_of_range("index 9"); }, "index 9"},
      {"C error code", [] { throw Quor_ErrorCode_Data_NoUpdate; }, "QuorPublic::ErrorCode::Data_NoUpdate"},
      {"C error code off the table", [] { throw static_cast<Quor_ErrorCode>(8007); }, "QuorPublic::ErrorCode(8007)"},
      {"int", [] { throw 42; }, "int exception: 42"},
      {"negative int", [] { throw -7; }, "int exception: -7"},
      {"const char*", [] { throw kText; }, "char* exception: broken pipe"},
      {"char*", [] { throw const_cast<char*>(kText); }, "char* exception: broken pipe"},
      {"string", [] { throw std::string("lost"); }, "string exception: lost"},
      {"other pointer", [] { throw &gTarget; }, "unknown pointer exception"},
      {"const object pointer", [] { throw static_cast<const Opaque*>(nullptr); }, "unknown pointer exception"},
      {"class type", [] { throw Opaque{}; }, "uknown exception"},
      {"scoped enum", [] { throw QuorPublic::ErrorCode::API_Timeout; }, "uknown exception"},
      {"long", [] { throw 42L; }, "uknown exception"},
  };
  for (const auto& c : cases) {
    // Stays empty if raise does not throw, which then fails the comparison, as no expected text is
    // empty.
    std::string text;
    try {
      c.raise();
    } catch (...) {
      text = Quor::CurrentExceptionText();
    }
    EXPECT_EQ(text, c.expected) << c.what;
  }
}

TEST(CurrentExceptionText, OutsideAHandler) {
  EXPECT_EQ(Quor::CurrentExceptionText(), "no current exception");
  // A handled exception is no longer current once its handler has ended.
  try {
    throw 1;
  } catch (...) {
  }
  EXPECT_EQ(Quor::CurrentExceptionText(), "no current exception");
}

TEST(CurrentExceptionText, InnermostOfNestedHandlers) {
  try {
    throw std::runtime_error("outer");
  } catch (...) {
    try {
      throw 5;
    } catch (...) {
      EXPECT_EQ(Quor::CurrentExceptionText(), "int exception: 5");
    }
    // Leaving the inner handler makes the outer exception current again.
    EXPECT_EQ(Quor::CurrentExceptionText(), "outer");
  }
}

}  // namespace
