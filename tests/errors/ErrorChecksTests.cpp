#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "common/errors/ErrorChecks.h"
#include "tests/support/LogCapture.h"

namespace {

using QuorPublic::ErrorCode;
using QuorTest::LogCapture;

std::string CheckErrorText(ErrorCode code, const char* context) {
  try {
    Quor::CheckError(code, context);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(no exception)";
}

TEST(CheckError, ThrowsUnlessNone) {
  EXPECT_EQ(CheckErrorText(ErrorCode::None, "Register"), "(no exception)");
  EXPECT_EQ(CheckErrorText(ErrorCode::API_Timeout, nullptr), "CheckError: QuorPublic::ErrorCode::API_Timeout");
  EXPECT_EQ(CheckErrorText(ErrorCode::Data_NoUpdate, "GetHmdPose"), "GetHmdPose: QuorPublic::ErrorCode::Data_NoUpdate");
  EXPECT_EQ(CheckErrorText(ErrorCode(8005), ""), ": QuorPublic::ErrorCode(8005)");
}

int Count(const std::vector<QuorTest::CapturedLog>& logs, const std::string& text, char level) {
  int n = 0;
  for (const auto& record : logs) {
    if (record.text.find(text) != std::string::npos && record.level == level) ++n;
  }
  return n;
}

TEST(WarnError, LogsAWarningUnlessNoneOrIgnored) {
  const ErrorCode ignored[] = {ErrorCode::Data_NoUpdate, ErrorCode::API_Timeout};
  Quor::WarnError(ErrorCode::None, "noneContext");
  Quor::WarnError(ErrorCode::API_Timeout, "ignoredContext", ignored, 2);
  // Only the first ignoredCount entries count.
  Quor::WarnError(ErrorCode::API_Timeout, "beyondCountContext", ignored, 1);
  Quor::WarnError(ErrorCode::Data_Uncalibrated, "listedNowhere", ignored, 2);
  Quor::WarnError(ErrorCode::Hardware_Disconnected);

  auto logs = LogCapture::instance().collect();
  EXPECT_EQ(Count(logs, "noneContext", 'W'), 0);
  EXPECT_EQ(Count(logs, "ignoredContext", 'W'), 0);
  EXPECT_EQ(Count(logs, "beyondCountContext: QuorPublic::ErrorCode::API_Timeout", 'W'), 1);
  EXPECT_EQ(Count(logs, "listedNowhere: QuorPublic::ErrorCode::Data_Uncalibrated", 'W'), 1);
  EXPECT_EQ(Count(logs, "WarnError: QuorPublic::ErrorCode::Hardware_Disconnected", 'W'), 1);
}

class FatalErrorTest : public testing::Test {
 protected:
  // The test process has the log collector's socket thread running: the
  // child must start afresh rather than fork a copy of it.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(FatalErrorTest, ExitsWith123AfterLoggingTheException) {
  EXPECT_EXIT(
      {
        try {
          throw std::runtime_error("worker lost");
        } catch (...) {
          Quor::FatalError("HeartbeatThread");
        }
      },
      testing::ExitedWithCode(123), "");
  EXPECT_EQ(LogCapture::instance().count("Fatal error in HeartbeatThread: worker lost", 'E'), 1);
}

TEST_F(FatalErrorTest, WithoutContextOrException) {
  EXPECT_EXIT(Quor::FatalError(""), testing::ExitedWithCode(123), "");
  EXPECT_EQ(LogCapture::instance().count("Fatal error: no current exception", 'E'), 1);
}

}  // namespace
