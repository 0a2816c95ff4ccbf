/*
 * Pins the exact text that ToString gives for the error codes, plain enums and capability bit
 * sets, including values without a name. Most tests hand a table of calls and expected strings to
 * ExpectAll; the last one sends several enums through one ThrowStream message and checks the
 * exception it raises. A renamed enumerator or a changed fallback format shows up here as a string
 * mismatch.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/errors/Enums.h"
#include "common/errors/ErrorCode.h"
#include "common/errors/ThrowStream.h"

namespace {

using QuorPublic::ErrorCode;

// Holding the call as a function lets one table mix enums of different types, each picking its own
// ToString overload.
struct PrinterCase {
  std::function<std::string()> print;
  std::string expected;
};

// A failure names the entry by its index from 0, so "case 5" is the sixth. The check does not stop
// at the first mismatch.
void ExpectAll(const std::vector<PrinterCase>& cases) {
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].print(), cases[i].expected) << "case " << i;
}

// Casts from numbers tie names to their values: 8006 has a name, while its neighbours 8005 and
// 8007 fall back to the number in parentheses. Negative values keep their sign.
TEST(Printers, ErrorCodeNamesAndFallback) {
  ExpectAll({
      {[] { return ToString(ErrorCode::None); }, "QuorPublic::ErrorCode::None"},
      {[] { return ToString(ErrorCode::API_Timeout); }, "QuorPublic::ErrorCode::API_Timeout"},
      {[] { return ToString(ErrorCode(3004)); }, "QuorPublic::ErrorCode::Server_ModuleError_ET"},
      {[] { return ToString(ErrorCode(8006)); }, "QuorPublic::ErrorCode::Compositor_DisconnectedFromRuntime"},
      {[] { return ToString(ErrorCode(9000)); }, "QuorPublic::ErrorCode::UnknownError"},
      // Gaps in the numbering print as numbers.
      {[] { return ToString(ErrorCode(8005)); }, "QuorPublic::ErrorCode(8005)"},
      {[] { return ToString(ErrorCode(8007)); }, "QuorPublic::ErrorCode(8007)"},
      {[] { return ToString(ErrorCode(9)); }, "QuorPublic::ErrorCode(9)"},
      {[] { return ToString(ErrorCode(-1)); }, "QuorPublic::ErrorCode(-1)"},
      // The C form prints through the same table.
      {[] { return ToString(Quor_ErrorCode_Data_NoUpdate); }, "QuorPublic::ErrorCode::Data_NoUpdate"},
      {[] { return ToString(static_cast<Quor_ErrorCode>(8005)); }, "QuorPublic::ErrorCode(8005)"},
  });
  // Checked at compile time: both forms of the error code take four bytes, and the enumerator
  // compared below has the same number in each.
  static_assert(sizeof(ErrorCode) == 4 && sizeof(Quor_ErrorCode) == 4);
  static_assert(static_cast<int>(ErrorCode::Compositor_NoEyeSpecifiedForSubmit) ==
                Quor_ErrorCode_Compositor_NoEyeSpecifiedForSubmit);
}

TEST(Printers, PlainEnums) {
  using namespace Quor;
  using QuorPublic::GraphicsAPI;
  // Each enum is tried with a named value and, beside it, one that has no name. DataType has a gap
  // inside its range: 6 and 10 print names, 7 prints as a number.
  ExpectAll({
      {[] { return ToString(DataType::HeadsetState); }, "DataType::HeadsetState"},
      {[] { return ToString(DataType(6)); }, "DataType::PositionImage"},
      {[] { return ToString(DataType(7)); }, "DataType(7)"},
      {[] { return ToString(DataType(10)); }, "DataType::Metrics"},
      {[] { return ToString(GraphicsAPI::OpenGL); }, "QuorPublic::GraphicsAPI::OpenGL"},
      {[] { return ToString(GraphicsAPI(2)); }, "QuorPublic::GraphicsAPI::Metal"},
      {[] { return ToString(GraphicsAPI(3)); }, "QuorPublic::GraphicsAPI(3)"},
      {[] { return ToString(PlayingState::Pause); }, "PlayingState::Pause"},
      {[] { return ToString(PlayingState(3)); }, "PlayingState(3)"},
      {[] { return ToString(RecordingOptions::BothTogether); }, "RecordingOptions::BothTogether"},
      {[] { return ToString(RecordingOptions(-4)); }, "RecordingOptions(-4)"},
      {[] { return ToString(RecordingState::Recording); }, "RecordingState::Recording"},
      {[] { return ToString(RecordingState(2)); }, "RecordingState(2)"},
      {[] { return ToString(VideoType::Pos); }, "VideoType::Pos"},
      {[] { return ToString(VideoType(2)); }, "VideoType(2)"},
  });
}

TEST(Printers, CapabilityBitSets) {
  using QuorPublic::ClientCapabilities;
  using QuorPublic::ResearchCapabilities;
  // The number comes first, then the names of the set bits from the lowest up, with "?" for a bit
  // that has no name. So 9 = 1 + 8 gives "9, Gaze, ?", and 0 prints no names at all. INT32_MIN | 4
  // is -2147483648 + 4 = -2147483644, where bit 2 gives Position and the sign bit the "?".
  ExpectAll({
      {[] { return ToString(ClientCapabilities(0)); }, "QuorPublic::ClientCapabilities(0)"},
      {[] { return ToString(ClientCapabilities(3)); }, "QuorPublic::ClientCapabilities(3, Gaze, Orientation)"},
      {[] { return ToString(ClientCapabilities(9)); }, "QuorPublic::ClientCapabilities(9, Gaze, ?)"},
      {[] { return ToString(ClientCapabilities(6)); }, "QuorPublic::ClientCapabilities(6, Orientation, Position)"},
      // Bit 31: the whole value is printed signed, the bit has no name.
      {[] { return ToString(ClientCapabilities(INT32_MIN | 4)); },
       "QuorPublic::ClientCapabilities(-2147483644, Position, ?)"},
      {[] { return ToString(ResearchCapabilities(0)); }, "QuorPublic::ResearchCapabilities(0)"},
      {[] { return ToString(ResearchCapabilities(3)); }, "QuorPublic::ResearchCapabilities(3, EyeImage, PositionImage)"},
      {[] { return ToString(ResearchCapabilities(5)); }, "QuorPublic::ResearchCapabilities(5, EyeImage, ?)"},
  });
}

// Messages find every printer by argument-dependent lookup, whatever the
// namespace of the enum.
TEST(Printers, MessageBuildersUseThePrinters) {
  try {
    (Quor::ThrowStream("x: ") << ErrorCode::API_Timeout << " " << Quor_ErrorCode_None << " " << Quor::DataType::Gaze
                             << " " << QuorPublic::ClientCapabilities(2) << " " << Quor::VideoType::Eye)
        .raise();
    // Reached only if raise() comes back without throwing; otherwise the test would pass without
    // checking any text.
    FAIL() << "raise() returned";
  } catch (const std::runtime_error& e) {
    // what() returns a C string, so the characters are compared, not the pointers.
    EXPECT_STREQ(e.what(),
                 "x: QuorPublic::ErrorCode::API_Timeout QuorPublic::ErrorCode::None DataType::Gaze "
                 "QuorPublic::ClientCapabilities(2, Orientation) VideoType::Eye");
  }
}

}  // namespace
