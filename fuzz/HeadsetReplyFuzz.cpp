// The headset client acting on what the runtime answers: a queue of replies
// (raw bytes, or ServerResponse messages with input-chosen fields) meets a
// run of the client's operations, each of which sends its command and acts
// on the reply it gets: its error code, versions, hardware texts, states,
// calibration and LED values, and the data addresses of registrations (the
// target's own regions among them, so that a switch to a region of another
// type and size happens too). Any reply must end in a result code, never in
// a crash, a hang or an exception out of the client.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>

#include <google/protobuf/stubs/logging.h>

#include "fuzz/FuzzInput.h"
#include "fuzz/HeadsetHarness.h"

namespace {

using QuorFuzz::FuzzInput;
using QuorFuzz::HeadsetHarness;

constexpr int kMaxReplies = 8;
constexpr int kMaxOperations = 8;

// The hardware texts are always terminated, whatever the reply held.
void CheckTerminated(const char (&field)[256]) {
  if (field[255] != '\0') __builtin_trap();
}

// The command operations without a handler of their own let a failed
// exchange (a reply that does not parse) out to their caller, as the
// client's interface says; every other operation must not throw.
bool MayThrow(uint8_t op) { return (op >= 4 && op <= 9) || op == 15; }

// One operation of the client; true when it may have changed the client's
// registrations.
bool Operate(Quor::ClientHeadset& client, uint8_t op, FuzzInput& input) {
  const auto type = HeadsetHarness::kTypes[input.byte() % HeadsetHarness::kTypes.size()];
  const auto video = static_cast<Quor::VideoType>(input.byte() % 2);
  switch (op) {
    case 0: client.CheckSoftwareVersions(); break;
    case 1: { QuorPublic::SoftwareVersions versions{}; client.GetSoftwareVersions(&versions); break; }
    case 2: {
      QuorPublic::HardwareInfo info{};
      if (client.GetHardwareInfo(&info) == QuorPublic::ErrorCode::None) {
        CheckTerminated(info.serialNumber);
        CheckTerminated(info.manufacturer);
        CheckTerminated(info.modelName);
      }
      break;
    }
    case 3: client.GetRequestedCapabilities(input.flag()); break;
    case 4: { bool calibrating = false; client.IsEyeTrackingCalibrating(&calibrating); break; }
    case 5: client.StartFullCalibrationRaw(input.flag()); break;
    case 6: client.StopFullCalibrationRaw(); break;
    case 7: client.StartCalibration(); break;
    case 8: client.StopCalibration(); break;
    case 9: { float tick; input.fill(&tick, sizeof tick); client.TickCalibration(tick); break; }
    case 10: { QuorPublic::LedBrightness led{}; client.getEyeLEDBrightnessInfo(&led); break; }
    case 11: { float v[2]; input.fill(v, sizeof v); client.setEyeLEDBrightness(v[0], v[1]); break; }
    case 12: input.flag() ? client.turnOnEyeLEDs() : client.turnOffEyeLEDs(); break;
    case 13: input.flag() ? client.TareOrientationSensor() : client.TarePositionSensors(); break;
    case 14: input.flag() ? client.TurnOnPositionTrackingLEDs() : client.TurnOffPositionTrackingLEDs(); break;
    case 15: client.SetProfile(input.integer<int32_t>()); break;
    case 16: client.getRecordingState(video); break;
    case 17: client.getPlayingState(video); break;
    case 18: client.StartRecording(video, static_cast<Quor::RecordingOptions>(input.byte() % 4)); break;
    case 19: client.stopRecording(video); break;
    case 20: client.startPlaying(video, input.text(), input.flag()); break;
    case 21: input.flag() ? client.pausePlaying(video) : client.stopPlaying(video); break;
    case 22: client.AddRegistration(type); return true;
    case 23: client.RemoveRegistration(type); return true;
    case 24: {
      const int bits = input.byte() % 4;
      (input.flag() ? client.RegisterResearchCapabilities(bits) : client.UnregisterResearchCapabilities(bits));
      return true;
    }
    default: { float iod; client.GetIOD(&iod); return true; }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  google::protobuf::SetLogHandler([](google::protobuf::LogLevel, const char*, int, const std::string&) {});
  HeadsetHarness::instance();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HeadsetHarness& harness = HeadsetHarness::instance();
  FuzzInput input(data, size);
  std::deque<std::string> replies;
  const int replyCount = input.byte() % (kMaxReplies + 1);
  for (int i = 0; i < replyCount; ++i) replies.push_back(harness.replyFrom(input));
  harness.queueReplies(std::move(replies));
  bool registrations = false;
  for (int i = 0; i < kMaxOperations && !input.empty(); ++i) {
    const uint8_t op = input.byte() % 26;
    try {
      registrations |= Operate(harness.client(), op, input);
    } catch (const std::runtime_error&) {
      if (!MayThrow(op)) throw;
    }
  }
  // A reply taken by the re-registration that follows a command may have
  // moved a registration as well.
  if (harness.clearReplies() || registrations) harness.restoreRegistrations();
  return 0;
}
