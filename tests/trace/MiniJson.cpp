/*
 * Builds a tree of JsonValue from a JSON text by recursive descent. ParseJson makes a Parser for
 * the one text, whose single cursor pos_ moves forward only; parseValue picks a branch by the next
 * character and calls itself for members and elements. Each step leaves the cursor just past what
 * it read, which the next step relies on. Rejected input throws from fail, so no partial tree is
 * returned.
 */
#include "tests/trace/MiniJson.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace QuorTest {
namespace {

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  JsonValue document() {
    JsonValue value = parseValue();
    skipSpace();
    if (pos_ != text_.size()) fail("trailing characters");
    return value;
  }

 private:
  [[noreturn]] void fail(const char* what) const {
    // The offset is where the cursor stands: `[1 2]` gives "unexpected character at offset 3".
    throw std::runtime_error(std::string("JSON: ") + what + " at offset " + std::to_string(pos_));
  }

  void skipSpace() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }

  // Skips white space even when it returns false, but no other character, so callers can try
  // another one next.
  bool take(char c) {
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  void expect(char c) {
    if (!take(c)) fail("unexpected character");
  }

  bool takeWord(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  JsonValue parseValue() {
    skipSpace();
    if (pos_ >= text_.size()) fail("unexpected end");
    JsonValue value;
    const char c = text_[pos_];
    if (c == '{') {
      value.kind = JsonValue::Kind::Object;
      ++pos_;
      // Tested first because the loop needs a member after `{` and after each comma; `{"a":1,}`
      // therefore fails.
      if (take('}')) return value;
      do {
        skipSpace();
        std::string key = parseString();
        expect(':');
        // A repeated key keeps its last value.
        value.object[key] = parseValue();
      } while (take(','));
      expect('}');
    } else if (c == '[') {
      value.kind = JsonValue::Kind::Array;
      ++pos_;
      if (take(']')) return value;
      do value.array.push_back(parseValue());
      while (take(','));
      expect(']');
    } else if (c == '"') {
      value.kind = JsonValue::Kind::String;
      value.string = parseString();
    } else if (takeWord("true") || takeWord("false")) {
      value.kind = JsonValue::Kind::Bool;
      // `c` was read before takeWord moved the cursor, so it still tells the two words apart.
      value.boolean = c == 't';
    } else if (takeWord("null")) {
      value.kind = JsonValue::Kind::Null;
    } else {
      // Whatever is left must be a number, so a stray letter fails with "expected a digit".
      value.kind = JsonValue::Kind::Number;
      value.number = parseNumber();
    }
    return value;
  }

  std::string parseString() {
    if (pos_ >= text_.size() || text_[pos_] != '"') fail("expected a string");
    ++pos_;
    std::string out;
    for (;;) {
      if (pos_ >= text_.size()) fail("unterminated string");
      const char c = text_[pos_++];
      if (c == '"') return out;
      // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and be
      // rejected here.
      if (static_cast<unsigned char>(c) < 0x20) fail("control character in string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) fail("unterminated escape");
      const char e = text_[pos_++];
      switch (e) {
        case '"': case '\\': case '/': out += e; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u':
          if (pos_ + 4 > text_.size()) fail("short \\u escape");
          for (int i = 0; i < 4; ++i)
            if (!std::isxdigit(static_cast<unsigned char>(text_[pos_ + i]))) fail("bad \\u escape");
          out += '?';  // the traces here never need the code point itself
          pos_ += 4;
          break;
        default: fail("bad escape");
      }
    }
  }

  // The JSON number grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  double parseNumber() {
    const size_t start = pos_;
    auto digits = [&] {
      const size_t from = pos_;
      while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
      if (pos_ == from) fail("expected a digit");
    };
    if (text_[pos_] == '-') ++pos_;
    // A leading zero ends the integer part: for `01` the number stops after 0 and document then
    // reports trailing characters.
    if (pos_ < text_.size() && text_[pos_] == '0') {
      ++pos_;
    } else {
      digits();
    }
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      digits();
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      digits();
    }
    // strtod needs a terminated string, which a view does not promise.
    return std::strtod(std::string(text_.substr(start, pos_ - start)).c_str(), nullptr);
  }

  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

// Null when the key is absent; otherwise the pointer goes into this tree and lasts no longer than
// it.
const JsonValue* JsonValue::find(const std::string& key) const {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &it->second;
}

JsonValue ParseJson(std::string_view text) { return Parser(text).document(); }

}  // namespace QuorTest
