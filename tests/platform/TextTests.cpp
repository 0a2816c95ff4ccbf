/*
 * Checks the conversion between UTF-8 and UTF-16 in both directions. Valid pairs must convert
 * exactly each way, while malformed input of either encoding must raise std::range_error instead
 * of yielding replacement characters. The expected UTF-16 is assembled from numeric code units, so
 * it never depends on the conversion being tested.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "common/platform/Text.h"

namespace {

using Quor::Utf8ToWide;
using Quor::WideToUtf8;
using Quor::WString;

WString Units(std::initializer_list<uint16_t> units) {
  WString out;
  for (uint16_t u : units) out += static_cast<WCHAR>(u);
  return out;
}

TEST(Text, RoundTripsEveryEncodingLength) {
  struct Case {
    std::string utf8;
    WString utf16;
  };
  // Worked example for the pair: U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give
  // 0xD83D and its lower ten, 0x200, give 0xDE00. The last row passes an explicit length because a
  // plain literal would end at the embedded zero.
  const Case cases[] = {
      {"", {}},
      {"C:/ProgramData", Units({'C', ':', '/', 'P', 'r', 'o', 'g', 'r', 'a', 'm', 'D', 'a', 't', 'a'})},
      {"\xC3\xA9", Units({0x00E9})},                       // two bytes
      {"\xE6\x97\xA5\xE6\x9C\xAC", Units({0x65E5, 0x672C})},  // three bytes
      {"\xF0\x9F\x98\x80", Units({0xD83D, 0xDE00})},           // four bytes: a surrogate pair
      {"\xF4\x8F\xBF\xBF", Units({0xDBFF, 0xDFFF})},           // the last code point
      {std::string("a\0b", 3), Units({'a', 0, 'b'})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToWide(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(WideToUtf8(c.utf16), c.utf8) << c.utf8;
  }
}

TEST(Text, InvalidInputIsABadConversion) {
  const std::string badUtf8[] = {
      "\xC3",              // truncated
      "\xC0\xAF",          // overlong "/"
      "\xE0\x80\xAF",      // overlong, three bytes
      "\xED\xA0\x80",      // a surrogate encoded in UTF-8
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xFF",
      "ab\x80",            // stray continuation byte
  };
  for (const auto& text : badUtf8) {
    try {
      Utf8ToWide(text);
      // A non-fatal failure, so the remaining inputs are still tried.
      ADD_FAILURE() << "accepted bytes of length " << text.size();
    } catch (const std::range_error& e) {
      EXPECT_STREQ(e.what(), "bad conversion");
    }
  }
  // A high surrogate at the end, a low one with no high before it, and a high one followed by an
  // ordinary character.
  for (const WString& text : {Units({0xD83D}), Units({0xDE00, 'a'}), Units({0xD83D, 'a'})}) {
    EXPECT_THROW(WideToUtf8(text), std::range_error);
  }
}

}  // namespace
