// The wire form of one log record, as the log sender writes it and as the
// collector and the tests read it back:
//
//   "1" ["_l" level letter] "_e" exe path "_t" time "_M" text
//
// Fields start at an unescaped "_" followed by the field letter; inside the
// level and exe fields a backslash escapes "_" and "\". A record without
// "_l" is a Debug record. The time is microseconds since 1970-01-01 UTC in
// base 64, most significant digit first, without leading zero digits ("A")
// and without "=" fill, so 0 has no digits at all. The text runs unescaped
// to the end of the record. Header-only so that programs outside the module
// can share it without linking the module.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"

namespace Quor {

class LogRecord {
 public:
  static constexpr char kFormatVersion = '1';
  static constexpr char kFieldMark = '_';
  static constexpr char kEscape = '\\';
  static constexpr char kLevelField = 'l';
  static constexpr char kExeField = 'e';
  static constexpr char kTimeField = 't';
  static constexpr char kTextField = 'M';
  // Indexed by LogLevel value.
  static constexpr std::string_view kLevelLetters = "EWDPR";
  static constexpr std::string_view kTimeDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

  // Throws "Out of bounds log level N" for levels 5 and above.
  static char LevelLetter(LogLevel level) {
    auto value = static_cast<uint64_t>(level);
    if (value >= kLevelLetters.size()) (ThrowStream("Out of bounds log level ") << value).raise();
    return kLevelLetters[value];
  }

  static void AppendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
      if (c == kFieldMark || c == kEscape) out += kEscape;
      out += c;
    }
  }

  static void AppendTime(std::string& out, uint64_t micros) {
    TimeDigits digits(micros);
    out.append(digits.begin(), digits.size());
  }

  // "_e" + the escaped executable path: fixed for the life of the sender.
  static std::string Tag(std::string_view exePath) {
    std::string tag{kFieldMark, kExeField};
    AppendEscaped(tag, exePath);
    return tag;
  }

  static std::string Encode(LogLevel level, std::string_view tag, uint64_t micros, std::string_view text) {
    return LogRecord(level, tag, micros, text).str();
  }

  // One record, laid out but not yet written, so that it can be written
  // straight into memory that the caller sized with size() (the socket's
  // own message buffer) without building it anywhere else first. Keeps
  // views of tag and text. Throws for a level out of range.
  LogRecord(LogLevel level, std::string_view tag, uint64_t micros, std::string_view text)
      : tag_(tag), text_(text), digits_(micros) {
    if (level != LogLevel::Debug) {
      // Level letters never need escaping.
      head_[1] = kFieldMark;
      head_[2] = kLevelField;
      head_[3] = LevelLetter(level);
      headSize_ = 4;
    }
  }

  size_t size() const { return headSize_ + tag_.size() + 2 + digits_.size() + 2 + text_.size(); }

  // Writes exactly size() bytes.
  void writeTo(char* out) const {
    auto put = [&out](const char* from, size_t count) {
      if (count == 0) return;  // `from` may be null then
      std::memcpy(out, from, count);
      out += count;
    };
    put(head_, headSize_);
    put(tag_.data(), tag_.size());
    const char timeMark[2] = {kFieldMark, kTimeField};
    put(timeMark, 2);
    put(digits_.begin(), digits_.size());
    const char textMark[2] = {kFieldMark, kTextField};
    put(textMark, 2);
    put(text_.data(), text_.size());
  }

  std::string str() const {
    std::string out;
    // One allocation for the usual case: the fields around the text are
    // short unless the executable path is long.
    out.reserve(text_.size() + 100);
    out.resize(size());
    writeTo(out.data());
    return out;
  }

 private:
  // The base-64 digits of a time, most significant first.
  class TimeDigits {
   public:
    // All eleven digits at once (they do not depend on each other), then the
    // leading zero digits are cut by the bit length.
    explicit TimeDigits(uint64_t micros)
        : size_((64 - static_cast<size_t>(std::countl_zero(micros)) + 5) / 6) {
      for (size_t k = 0; k < kMaxDigits; ++k) digits_[kMaxDigits - 1 - k] = kTimeDigits[(micros >> (6 * k)) & 63];
    }
    const char* begin() const { return digits_ + kMaxDigits - size_; }
    size_t size() const { return size_; }

   private:
    static constexpr size_t kMaxDigits = 11;  // 64 bits are at most 11 base-64 digits
    char digits_[kMaxDigits];
    size_t size_;
  };

  std::string_view tag_;
  std::string_view text_;
  TimeDigits digits_;
  char head_[4] = {kFormatVersion};
  size_t headSize_ = 1;
};

}  // namespace Quor
