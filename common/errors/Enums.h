// The enums that travel between the module, its services and its host, with
// their printers. The printers live in each enum's namespace so that LogStream
// and ThrowStream find them by argument-dependent lookup.
#pragma once

#include <cstdint>
#include <string>

namespace QuorPublic {

enum class GraphicsAPI : int32_t { DirectX = 0, OpenGL = 1, Metal = 2 };

// Bit sets: any combination of the named bits is a valid value.
enum class ClientCapabilities : int32_t { None = 0, Gaze = 1, Orientation = 2, Position = 4 };
enum class ResearchCapabilities : int32_t { None = 0, EyeImage = 1, PositionImage = 2 };

std::string ToString(GraphicsAPI value);
// "QuorPublic::ClientCapabilities(3, Gaze, Orientation)": the whole value, then
// the name of every set bit from bit 0 up ("?" for a bit without a name).
std::string ToString(ClientCapabilities value);
std::string ToString(ResearchCapabilities value);

}  // namespace QuorPublic

namespace Quor {

// The kinds of data the runtime service publishes, one shared region each.
// The numbers are those of the runtime protocol: 7 to 9 are not used.
enum class DataType : int32_t {
  HeadsetState = 0,
  Orientation = 1,
  Position = 2,
  Gaze = 3,
  EyeImage = 4,
  Message = 5,
  PositionImage = 6,
  Metrics = 10,
};

enum class VideoType : int32_t { Eye = 0, Pos = 1 };
enum class RecordingOptions : int32_t { Raw = 0, Processed = 1, BothSeparate = 2, BothTogether = 3 };
enum class RecordingState : int32_t { Off = 0, Recording = 1 };
enum class PlayingState : int32_t { Off = 0, Play = 1, Pause = 2 };

// "DataType::Gaze"; a value outside the enum prints as "DataType(7)". The other
// printers follow the same pattern with their own type name.
std::string ToString(DataType value);
std::string ToString(VideoType value);
std::string ToString(RecordingOptions value);
std::string ToString(RecordingState value);
std::string ToString(PlayingState value);

}  // namespace Quor
