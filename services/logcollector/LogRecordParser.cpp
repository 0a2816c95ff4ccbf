/*
 * Splits one raw log record into level, executable path, time and text. A record is a version
 * character followed by fields, each a mark, a letter and a value; the text field ends the record.
 * Parsing stops at the first fault, and the outcome then holds no record, only the reason.
 */
#include "services/logcollector/LogRecordParser.h"

#include "common/logging/LogRecord.h"

namespace QuorCollector {

namespace {

using Quor::LogRecord;

ParseOutcome Malformed(std::string why) { return ParseOutcome{std::nullopt, std::move(why)}; }

std::string Quoted(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  // Printable ASCII is shown as it is, anything else in hex: a newline becomes "byte 0x0a". This
  // keeps control characters out of the error text.
  if (u >= 0x20 && u < 0x7f) return std::string("'") + c + "'";
  static const char* hex = "0123456789abcdef";
  return std::string("byte 0x") + hex[u >> 4] + hex[u & 15];
}

// Base-64 digits, most significant first; at most 64 bits.
bool DecodeTime(std::string_view digits, uint64_t& out, std::string& error) {
  uint64_t value = 0;
  for (char c : digits) {
    size_t digit = LogRecord::kTimeDigits.find(c);
    if (digit == std::string_view::npos) {
      error = "bad time digit " + Quoted(c);
      return false;
    }
    // If any of the top 6 bits is set, the next shift would lose it. Ten digits fill at most 60
    // bits, so an eleventh fits only while the value is below 2^58.
    if (value >> 58) {
      error = "time out of range";
      return false;
    }
    // Digits worth 1 and then 2 give 1 * 64 + 2 = 66.
    value = (value << 6) | digit;
  }
  out = value;
  return true;
}

}  // namespace

std::string_view LogRecordParser::LevelWord(char letter) {
  switch (letter) {
    case 'E': return "Error";
    case 'W': return "Warning";
    case 'D': return "Debug";
    case 'P': return "Perf";
    case 'R': return "Research";
    default: return "Unknown";
  }
}

ParseOutcome LogRecordParser::parse(std::string_view raw) {
  if (raw.empty()) return Malformed("empty record");
  if (raw[0] != LogRecord::kFormatVersion) return Malformed("unknown format version " + Quoted(raw[0]));

  ParsedLogRecord record;
  bool seenLevel = false, seenExe = false, seenTime = false;
  size_t pos = 1;
  for (;;) {
    // The text field is the only way out of the loop without an error, so a record that ends
    // before it is refused.
    if (pos >= raw.size()) return Malformed("no text field");
    // Only the first field can be missing its mark: every later one starts
    // where the previous value stopped, at an unescaped mark.
    if (raw[pos] != LogRecord::kFieldMark) return Malformed("no field at byte " + std::to_string(pos));
    if (pos + 1 >= raw.size()) return Malformed("field letter missing at byte " + std::to_string(pos));
    char field = raw[pos + 1];
    pos += 2;
    if (field == LogRecord::kTextField) {
      // The rest is taken as it stands, marks and escapes included, so no field can follow the
      // text.
      record.text.assign(raw.substr(pos));
      break;
    }
    std::string value;
    while (pos < raw.size() && raw[pos] != LogRecord::kFieldMark) {
      // The escape itself is dropped and the character after it is kept literally, which is how a
      // value can contain a mark or an escape.
      if (raw[pos] == LogRecord::kEscape) {
        if (pos + 1 >= raw.size()) return Malformed("escape at the end of the record");
        ++pos;
      }
      value += raw[pos++];
    }
    switch (field) {
      case LogRecord::kLevelField:
        if (seenLevel) return Malformed("duplicate level field");
        seenLevel = true;
        if (value.size() != 1 || LogRecord::kLevelLetters.find(value[0]) == std::string_view::npos) {
          return Malformed(value.empty() ? std::string("empty level field") : "unknown level \"" + value + "\"");
        }
        record.levelLetter = value[0];
        break;
      case LogRecord::kExeField:
        if (seenExe) return Malformed("duplicate executable field");
        seenExe = true;
        record.exePath = std::move(value);
        break;
      case LogRecord::kTimeField: {
        if (seenTime) return Malformed("duplicate time field");
        seenTime = true;
        std::string error;
        if (!DecodeTime(value, record.micros, error)) return Malformed(error);
        break;
      }
      default:
        return Malformed("unknown field " + Quoted(field));
    }
  }
  // The level is not required: without one, levelLetter keeps its initial value. Executable and
  // time must both have been seen.
  if (!seenExe) return Malformed("no executable field");
  if (!seenTime) return Malformed("no time field");
  return ParseOutcome{std::move(record), {}};
}

}  // namespace QuorCollector
