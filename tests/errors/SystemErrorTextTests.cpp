/*
 * Checks how Win32 codes and HRESULTs become text, and how a captured thread error reaches an
 * exception's message. SystemErrorText supplies the expected strings for the later tests, so its
 * own test pins the format they rely on: the code, a space, then a message without line breaks.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/errors/LastError.h"
#include "common/errors/SystemErrorText.h"
#include "common/errors/ThrowStream.h"

namespace {

using Quor::HResultToString;
using Quor::SystemErrorText;

TEST(SystemErrorText, CodeThenMessageOnOneLine) {
  EXPECT_EQ(SystemErrorText(0), "");
  for (DWORD code : {DWORD{2}, DWORD{5}, DWORD{87}, DWORD{183}}) {
    const std::string text = SystemErrorText(code);
    const std::string prefix = std::to_string(code) + " ";
    ASSERT_EQ(text.compare(0, prefix.size(), prefix), 0) << text;
    EXPECT_GT(text.size(), prefix.size()) << "no message for " << code;
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
  }
}

TEST(HResultToString, SuccessWin32AndOtherFailures) {
  struct Case {
    HRESULT hr;
    std::string expected;
  };
  // The first field of a failure is the top five bits in binary, then facility and code:
  // 0x887A0005 gives 10001, 0x7A = 122 and 5.
  const Case cases[] = {
      {S_OK, "HResult(Success, 0)"},
      {S_FALSE, "HResult(Success, 1)"},
      {0x7FFFFFFF, "HResult(Success, 2147483647)"},
      {E_FAIL, "HResult(10000 0 16389)"},
      {E_NOINTERFACE, "HResult(10000 0 16386)"},
      {static_cast<HRESULT>(0xC8010001), "HResult(11001 1 1)"},
      {static_cast<HRESULT>(0x887A0005), "HResult(10001 122 5)"},
      // FACILITY_WIN32 failures carry a Win32 code in the low 16 bits.
      {E_INVALIDARG, "HResult(" + SystemErrorText(87) + ")"},
      {HRESULT_FROM_WIN32(5), "HResult(" + SystemErrorText(5) + ")"},
  };
  for (const auto& c : cases) EXPECT_EQ(HResultToString(c.hr), c.expected) << std::hex << c.hr;
  // rfind from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(HResultToString(HRESULT_FROM_WIN32(5)).rfind("HResult(5 ", 0), 0u);
}

TEST(LastError, CapturesAtOnceAndPrintsTheSystemText) {
  SetLastError(ERROR_ACCESS_DENIED);
  Quor::LastError error = Quor::LastError::Capture();
  // Clearing the thread's error after the capture proves that the 5 is held by the object, not
  // read again later.
  SetLastError(0);
  EXPECT_TRUE(error.hasValue);
  EXPECT_EQ(error.code, 5u);
  try {
    (Quor::ThrowStream("open: ") << error).raise();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "open: " + SystemErrorText(5));
  }
  EXPECT_FALSE(Quor::LastError{}.hasValue);
}

}  // namespace
