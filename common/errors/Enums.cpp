/*
 * Turns enum values into text for messages. Each ToString hands its raw number, type name and a
 * table of names to one of two printers: PrintEnum for single values, PrintBits for bit sets. The
 * tables hold plain numbers, so the compiler does not tie them to the enums: a new enumerator
 * needs its pair here too, or it prints without its name.
 */
#include "common/errors/Enums.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace {

using Names = std::initializer_list<std::pair<int32_t, const char*>>;

// The first pair with this number wins; without one the number itself is printed, so an unexpected
// value stays readable.
std::string PrintEnum(int32_t value, std::string_view typeName, Names names) {
  for (const auto& [number, name] : names) {
    if (number == value) return std::string(typeName) + "::" + name;
  }
  return std::string(typeName) + "(" + std::to_string(value) + ")";
}

// For ClientCapabilities, 5 is binary 101 and prints as "QuorPublic::ClientCapabilities(5, Gaze,
// Position)"; 8 has no name and gives "(8, ?)", and 0 gives just "(0)".
std::string PrintBits(int32_t value, std::string_view typeName, Names bits) {
  std::string out = std::string(typeName) + "(" + std::to_string(value);
  // Unsigned, so that bit 31 of a negative value is tested like the others.
  const auto pattern = static_cast<uint32_t>(value);
  for (int bit = 0; bit < 32; ++bit) {
    const uint32_t mask = uint32_t{1} << bit;
    if (!(pattern & mask)) continue;
    const char* name = "?";
    for (const auto& [number, bitName] : bits) {
      if (static_cast<uint32_t>(number) == mask) name = bitName;
    }
    out += ", ";
    out += name;
  }
  return out + ")";
}

// Scoped enums do not convert to integers by themselves.
template <class E>
int32_t Raw(E value) {
  return static_cast<int32_t>(value);
}

}  // namespace

namespace QuorPublic {

std::string ToString(GraphicsAPI value) {
  return PrintEnum(Raw(value), "QuorPublic::GraphicsAPI", {{0, "DirectX"}, {1, "OpenGL"}, {2, "Metal"}});
}

std::string ToString(ClientCapabilities value) {
  return PrintBits(Raw(value), "QuorPublic::ClientCapabilities", {{1, "Gaze"}, {2, "Orientation"}, {4, "Position"}});
}

std::string ToString(ResearchCapabilities value) {
  return PrintBits(Raw(value), "QuorPublic::ResearchCapabilities", {{1, "EyeImage"}, {2, "PositionImage"}});
}

}  // namespace QuorPublic

namespace Quor {

std::string ToString(DataType value) {
  return PrintEnum(Raw(value), "DataType",
                   {{0, "HeadsetState"},
                    {1, "Orientation"},
                    {2, "Position"},
                    {3, "Gaze"},
                    {4, "EyeImage"},
                    {5, "Message"},
                    {6, "PositionImage"},
                    {10, "Metrics"}});
}

std::string ToString(VideoType value) { return PrintEnum(Raw(value), "VideoType", {{0, "Eye"}, {1, "Pos"}}); }

std::string ToString(RecordingOptions value) {
  return PrintEnum(Raw(value), "RecordingOptions",
                   {{0, "Raw"}, {1, "Processed"}, {2, "BothSeparate"}, {3, "BothTogether"}});
}

std::string ToString(RecordingState value) {
  return PrintEnum(Raw(value), "RecordingState", {{0, "Off"}, {1, "Recording"}});
}

std::string ToString(PlayingState value) {
  return PrintEnum(Raw(value), "PlayingState", {{0, "Off"}, {1, "Play"}, {2, "Pause"}});
}

}  // namespace Quor
