/*
 * Receives the log records that the code under test sends over a ZeroMQ PULL socket and turns them
 * into records that tests can search. bind comes first: it makes the socket, and until then
 * collecting returns nothing at once. Each message passes through receiveOne, which parses it and
 * drops what is stamped before the cut set by endTest. collect drains until a quiet spell,
 * collectUntil adds a longer wait for a first match, and count filters what that returns.
 */
#include "tests/support/LogCapture.h"

#include <zmq.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace QuorTest {

LogCapture& LogCapture::instance() {
  static LogCapture capture;
  return capture;
}

void LogCapture::endTest() {
  // The module stamps its records from the system clock too.
  cutMicros_ = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
}

int LogCapture::bind() {
  context_ = zmq_ctx_new();
  socket_ = zmq_socket(context_, ZMQ_PULL);
  int linger = 0;
  zmq_setsockopt(socket_, ZMQ_LINGER, &linger, sizeof linger);
  // The system picks the port here, so its number can only be learned afterwards from
  // ZMQ_LAST_ENDPOINT.
  if (zmq_bind(socket_, "tcp://127.0.0.1:*") != 0) throw std::runtime_error("LogCapture: unable to bind a port");
  char endpoint[256] = {};
  size_t size = sizeof endpoint;
  zmq_getsockopt(socket_, ZMQ_LAST_ENDPOINT, endpoint, &size);
  // The last colon is the one before the port; the first follows "tcp".
  const char* colon = std::strrchr(endpoint, ':');
  if (!colon) throw std::runtime_error(std::string("LogCapture: no port in ") + endpoint);
  return std::atoi(colon + 1);
}

LogCapture::~LogCapture() {
  if (socket_) zmq_close(socket_);
  // The context is left alive: the module under test may still hold sockets
  // of its own context at process exit.
}

// True means that a message arrived, not that it was kept: a record from before the cut leaves
// `out` as it was.
bool LogCapture::receiveOne(std::chrono::milliseconds wait, std::vector<CapturedLog>& out) {
  zmq_pollitem_t item{socket_, 0, ZMQ_POLLIN, 0};
  // A timeout (0) and an error (-1) both end the wait. A negative `wait` would block without
  // limit.
  if (zmq_poll(&item, 1, static_cast<long>(wait.count())) <= 0) return false;
  zmq_msg_t msg;
  zmq_msg_init(&msg);
  if (zmq_msg_recv(&msg, socket_, 0) >= 0) {
    CapturedLog record = ParseLogRecord(std::string(static_cast<char*>(zmq_msg_data(&msg)), zmq_msg_size(&msg)));
    // With a cut of 1000, a record stamped 999 is dropped, while 1000 and an untimed -1 are kept.
    if (record.micros < 0 || record.micros >= cutMicros_.load()) out.push_back(std::move(record));
  }
  zmq_msg_close(&msg);
  return true;
}

std::vector<CapturedLog> LogCapture::collect(std::chrono::milliseconds quiet) {
  std::vector<CapturedLog> out;
  if (!socket_) return out;
  // Each arrival starts the quiet time anew: with 150 ms, records at 100 and 200 ms keep this
  // going until 350.
  while (receiveOne(quiet, out)) {
  }
  return out;
}

std::vector<CapturedLog> LogCapture::collectUntil(const std::string& needle, char level,
                                                 std::chrono::milliseconds quiet, std::chrono::milliseconds grace) {
  const auto matches = [&](const CapturedLog& record) {
    return record.text.find(needle) != std::string::npos && (level == 0 || record.level == level);
  };
  const auto anyMatch = [&](const std::vector<CapturedLog>& records, size_t from) {
    for (size_t i = from; i < records.size(); ++i) {
      if (matches(records[i])) return true;
    }
    return false;
  };
  std::vector<CapturedLog> records = collect(quiet);
  if (!socket_ || anyMatch(records, 0)) return records;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + grace;
  for (;;) {
    // Rounded down, so less than a millisecond left counts as expired and receiveOne gets a
    // positive wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return records;
    const size_t from = records.size();
    if (!receiveOne(left, records)) return records;
    // Only the new record is tested. A dropped one adds nothing, and the loop goes on with the
    // time left.
    if (anyMatch(records, from)) break;
  }
  // Once one has arrived, its companions follow within the quiet time.
  for (auto& record : collect(quiet)) records.push_back(std::move(record));
  return records;
}

int LogCapture::count(const std::string& needle, char level, std::chrono::milliseconds quiet,
                      std::chrono::milliseconds grace) {
  int n = 0;
  for (const auto& record : collectUntil(needle, level, quiet, grace)) {
    // The test is repeated because collectUntil also returns the records that do not match.
    n += record.text.find(needle) != std::string::npos && (level == 0 || record.level == level) ? 1 : 0;
  }
  return n;
}

namespace {

// The "_t" digits from `from` on (base 64, most significant first) up to the
// next field; -1 when they are not such digits.
int64_t DecodeTime(const std::string& raw, size_t from) {
  static constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  int64_t value = 0;
  for (size_t i = from; i < raw.size() && raw[i] != '_'; ++i) {
    const size_t digit = kDigits.find(raw[i]);
    // Above INT64_MAX >> 6 the next shift by six bits would overflow.
    if (digit == std::string_view::npos || value > (INT64_MAX >> 6)) return -1;
    value = (value << 6) | static_cast<int64_t>(digit);
  }
  return value;
}

}  // namespace

CapturedLog ParseLogRecord(const std::string& raw) {
  CapturedLog record;
  record.raw = raw;
  if (raw.empty() || raw[0] != '1') return record;
  // Fields start at an unescaped "_"; the text runs from "_M" to the end.
  size_t time = std::string::npos;
  // Starts after the leading '1'. For example, "1_lE_tBA_Mhi" gives level E, time 64 (B is 1, A is
  // 0) and text "hi".
  for (size_t i = 1; i + 1 < raw.size(); ++i) {
    if (raw[i] == '\\') {
      // The escaped character is skipped too, so an escaped "_" starts no field.
      ++i;
      continue;
    }
    if (raw[i] != '_') continue;
    char field = raw[i + 1];
    if (field == 'M') {
      record.text = raw.substr(i + 2);
      // Stopping here keeps underscores inside the text from being read as fields.
      break;
    }
    if (field == 'l' && i + 2 < raw.size()) record.level = raw[i + 2];
    if (field == 't') time = i + 2;
  }
  if (time != std::string::npos) record.micros = DecodeTime(raw, time);
  return record;
}

}  // namespace QuorTest
