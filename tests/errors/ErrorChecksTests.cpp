#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "common/errors/ErrorChecks.h"
#include "common/logging/LogStream.h"
#include "tests/support/ChildProcess.h"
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

  // One socket delivers in order: once the last record is in, so are the
  // others. A loaded machine can take longer than the quiet time for the
  // first, which also brings up the logger's connection.
  auto logs = LogCapture::instance().collectUntil("WarnError: QuorPublic::ErrorCode::Hardware_Disconnected", 'W');
  EXPECT_EQ(Count(logs, "noneContext", 'W'), 0);
  EXPECT_EQ(Count(logs, "ignoredContext", 'W'), 0);
  EXPECT_EQ(Count(logs, "beyondCountContext: QuorPublic::ErrorCode::API_Timeout", 'W'), 1);
  EXPECT_EQ(Count(logs, "listedNowhere: QuorPublic::ErrorCode::Data_Uncalibrated", 'W'), 1);
  EXPECT_EQ(Count(logs, "WarnError: QuorPublic::ErrorCode::Hardware_Disconnected", 'W'), 1);
}

// FatalError is called by a thread of a running process, whose logger has
// long been connected, and gives the record 100 ms to leave. A process that
// had logged nothing yet would also have to connect in that time, which a
// loaded machine does not always do. So the child logs first, and it goes on
// to its fatal error once its first record has arrived here.
QUOR_TEST_CHILD(FatalErrorOnAConnectedLogger) {
  Quor::LogStream(Quor::LogLevel::Warning) << "fatal error child " << args.at(0) << " logging";
  if (!QuorTest::ChildHear(std::chrono::minutes(1))) return 1;
  if (args.at(0) == "with-exception") {
    try {
      throw std::runtime_error("worker lost");
    } catch (...) {
      Quor::FatalError("HeartbeatThread");
    }
  }
  Quor::FatalError("");
  return 0;
}

int FatalErrorExitCode(const std::string& variant) {
  QuorTest::ChildProcess child("FatalErrorOnAConnectedLogger", {variant});
  const std::string first = "fatal error child " + variant + " logging";
  if (LogCapture::instance().count(first, 'W', std::chrono::milliseconds(150), std::chrono::minutes(1)) != 1) {
    ADD_FAILURE() << "the child's first record never arrived";
    return -1;
  }
  child.writeLine("go");
  return child.wait(std::chrono::seconds(30));
}

TEST(FatalErrorTest, ExitsWith123AfterLoggingTheException) {
  EXPECT_EQ(FatalErrorExitCode("with-exception"), 123);
  EXPECT_EQ(LogCapture::instance().count("Fatal error in HeartbeatThread: worker lost", 'E'), 1);
}

TEST(FatalErrorTest, WithoutContextOrException) {
  EXPECT_EQ(FatalErrorExitCode("plain"), 123);
  EXPECT_EQ(LogCapture::instance().count("Fatal error: no current exception", 'E'), 1);
}

}  // namespace
