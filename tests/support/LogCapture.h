// A real log collector for tests: a PULL socket bound on the port that the
// test environment wrote into the configuration file as LOG_SEND_PORT.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace QuorTest {

struct CapturedLog {
  char level = 'D';     // wire letter: E, W or D (a record without "_l" is Debug)
  std::string text;     // everything after "_M"
  std::string raw;      // the whole record as received
  int64_t micros = -1;  // its "_t" time, microseconds since 1970; -1 without one
};

class LogCapture {
 public:
  // The process-wide collector that TestMain binds.
  static LogCapture& instance();

  // Called as each test ends: from then on only records logged at or after
  // this moment are received. A program run whole has earlier tests' records
  // still queued or on their way, and they are no business of the next test.
  // The cut is the previous test's end, not the next one's start, so that
  // what the next test's environment logs in between (and a clock that
  // stamps a record a little before the moment it is written) still counts;
  // a process's first test keeps everything. Records without a time (not of
  // the module's format) are all kept.
  void endTest();

  // Like collect(), but when no record whose text contains `needle` (at
  // `level`, unless it is 0) has arrived, goes on receiving for up to
  // `grace` until one does: on a loaded machine a first record (the
  // logger's connection and all) can take longer than the quiet time.
  std::vector<CapturedLog> collectUntil(const std::string& needle, char level = 0,
                                        std::chrono::milliseconds quiet = std::chrono::milliseconds(150),
                                        std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

  // Receives until no record has arrived for `quiet`; returns everything
  // received since the previous call.
  std::vector<CapturedLog> collect(std::chrono::milliseconds quiet = std::chrono::milliseconds(150));

  // collect(), then counts records whose text contains `needle` (and whose
  // level letter is `level`, unless it is 0). When none has matched yet it
  // goes on waiting for a first match up to `grace`: on a loaded machine a
  // record can take longer than the quiet time to arrive, while once one has
  // arrived its companions follow within the quiet time.
  int count(const std::string& needle, char level = 0, std::chrono::milliseconds quiet = std::chrono::milliseconds(150),
            std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

  // Binds a port of the system's choosing on 127.0.0.1 and returns it: a
  // port picked first and bound later could be taken in between by a test
  // running in parallel.
  int bind();
  ~LogCapture();

 private:
  LogCapture() = default;
  // Receives one record if it arrives within `wait`.
  bool receiveOne(std::chrono::milliseconds wait, std::vector<CapturedLog>& out);
  void* context_ = nullptr;
  void* socket_ = nullptr;
  std::atomic<int64_t> cutMicros_{-1};
};

// Parses one record of the wire format; unknown or broken records keep their
// raw bytes and an empty text.
CapturedLog ParseLogRecord(const std::string& raw);

}  // namespace QuorTest
