#include "services/logcollector/RecordFormatter.h"

#include <cstdio>

namespace QuorCollector {

namespace {

const char kHex[] = "0123456789abcdef";

// Days since 1970-01-01 to a civil date (proleptic Gregorian), valid for
// the whole range of 64-bit microseconds.
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned mp = (5 * dayOfYear + 2) / 153;
  day = dayOfYear - (153 * mp + 2) / 5 + 1;
  month = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

// The length of the valid UTF-8 sequence starting at text[i], or 0.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  size_t length;
  uint32_t min;
  if (lead < 0x80) return 1;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, min = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, min = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, min = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  uint32_t code = lead & (0x7f >> length);
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xc0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3f);
  }
  if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
  return length;
}

}  // namespace

std::string RecordFormatter::IsoTime(uint64_t micros) {
  const uint64_t seconds = micros / 1000000;
  const auto fraction = static_cast<unsigned>(micros % 1000000);
  int64_t year;
  unsigned month, day;
  CivilFromDays(static_cast<int64_t>(seconds / 86400), year, month, day);
  const auto secondOfDay = static_cast<unsigned>(seconds % 86400);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02u:%02u:%02u.%06uZ", static_cast<long long>(year), month,
                day, secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60, fraction);
  return buffer;
}

std::string RecordFormatter::Printable(std::string_view bytes) {
  std::string out;
  const size_t shown = bytes.size() < kPrintableLimit ? bytes.size() : kPrintableLimit;
  for (size_t i = 0; i < shown; ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (shown < bytes.size()) out += "... (" + std::to_string(bytes.size()) + " bytes)";
  return out;
}

std::string RecordFormatter::JsonString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      size_t length = Utf8SequenceLength(text, i);
      if (length == 0) {
        out += "\\ufffd";
        ++i;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  return out;
}

std::string RecordFormatter::Readable(const ParsedLogRecord& record) {
  std::string out = IsoTime(record.micros);
  out += ' ';
  std::string_view level = LogRecordParser::LevelWord(record.levelLetter);
  out += level;
  out.append(level.size() < 7 ? 7 - level.size() : 0, ' ');
  out += ' ';
  out += record.exePath;
  out += ": ";
  std::string_view text = record.text;
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  for (char c : text) {
    out += c;
    if (c == '\n') out += "    ";
  }
  return out;
}

std::string RecordFormatter::Json(const ParsedLogRecord& record) {
  std::string out = "{\"time\":\"" + IsoTime(record.micros) + "\",\"micros\":" + std::to_string(record.micros) +
                    ",\"level\":\"" + std::string(LogRecordParser::LevelWord(record.levelLetter)) + "\",\"exe\":\"" +
                    JsonString(record.exePath) + "\",\"text\":\"" + JsonString(record.text) + "\"}";
  return out;
}

std::string RecordFormatter::Malformed(const std::string& why, std::string_view raw, bool json) {
  if (json) return "{\"error\":\"malformed record: " + JsonString(why) + "\",\"raw\":\"" + JsonString(Printable(raw)) + "\"}";
  return "malformed record: " + why + ": " + Printable(raw);
}

}  // namespace QuorCollector
