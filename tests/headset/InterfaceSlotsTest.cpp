// The order of ClientHeadset's virtual functions is a binary interface that
// every implementation keeps: each function is checked at its slot number.
// Slot 0 is the destructor, which this ABI (g++ and mingw-w64 alike) gives two
// table entries, so slot s sits at entry s + 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "headset/ClientHeadset.h"

namespace {

using Quor::ClientHeadset;
using ErrorCode = QuorPublic::ErrorCode;

// A pointer to a virtual member holds 1 + the byte offset of its table entry.
template <class Member>
long Slot(Member member) {
  // The decoding below holds only where a pointer to a member function is two words, as in the
  // Itanium C++ ABI. Any other layout stops the build here, before a wrong slot number can be
  // worked out from it.
  static_assert(sizeof(Member) == 2 * sizeof(void*), "a pointer and an adjustment");
  uintptr_t raw[2];
  // A member pointer cannot be cast to an integer, so its bytes are copied out. Only the first
  // word matters here; the second is the adjustment to this and says nothing about the table.
  std::memcpy(raw, &member, sizeof raw);
  // In this layout a non-virtual function stores its plain address, whose low bit is clear, and a
  // null member pointer stores 0. Expected slots start at 1, so -1 matches no row, and a function
  // that loses its virtual fails the test.
  if ((raw[0] & 1) == 0) return -1;  // not virtual
  // With 8-byte pointers, IsHardwareConnected in slot 3 sits at entry 4, byte offset 32, so the
  // word holds 33: (33 - 1) / 8 is 4, less the extra destructor entry gives 3.
  return static_cast<long>((raw[0] - 1) / sizeof(void*)) - 1;
}

// Works only for a name with a single overload, because Member could not be deduced from an
// overloaded one. That is why the two Initialise rows call Slot with a static_cast that picks the
// signature.
#define SLOT(member) Slot(&ClientHeadset::member)

// A virtual function inserted between two others pushes the later ones up by one: put in just
// before GetIOD, it would move GetIOD from 32 to 33 and fail that row and those after it. Renaming
// or removing a listed function breaks the build instead.
TEST(ClientHeadsetInterface, EveryFunctionKeepsItsSlot) {
  const struct {
    const char* name;
    // slot is worked out from the class as compiled, while expected is a literal. It is not
    // counted from the row's position, so leaving out or moving a row cannot shift what the others
    // demand.
    long slot, expected;
  } slots[] = {
      {"Initialise(int, bool)", Slot(static_cast<ErrorCode (ClientHeadset::*)(int, bool)>(&ClientHeadset::Initialise)), 1},
      {"Initialise(int)", Slot(static_cast<ErrorCode (ClientHeadset::*)(int)>(&ClientHeadset::Initialise)), 2},
      {"IsHardwareConnected", SLOT(IsHardwareConnected), 3},
      {"IsHardwareReady", SLOT(IsHardwareReady), 4},
      {"IsMotionReady", SLOT(IsMotionReady), 5},
      {"GetHardwareInfo", SLOT(GetHardwareInfo), 6},
      {"CheckSoftwareVersions", SLOT(CheckSoftwareVersions), 7},
      {"GetSoftwareVersions", SLOT(GetSoftwareVersions), 8},
      {"GetSystemHealth", SLOT(GetSystemHealth), 9},
      {"WaitForEyeFrame", SLOT(WaitForEyeFrame), 10},
      {"GetGazeVector", SLOT(GetGazeVector), 11},
      {"GetGazeVectors", SLOT(GetGazeVectors), 12},
      {"GetGazeConvergence", SLOT(GetGazeConvergence), 13},
      {"GetEyePairs", SLOT(GetEyePairs), 14},
      {"CheckEyesClosed", SLOT(CheckEyesClosed), 15},
      {"CheckEyesTracked", SLOT(CheckEyesTracked), 16},
      {"IsEyeTrackingEnabled", SLOT(IsEyeTrackingEnabled), 17},
      {"IsEyeTrackingCalibrated", SLOT(IsEyeTrackingCalibrated), 18},
      {"IsEyeTrackingCalibrating", SLOT(IsEyeTrackingCalibrating), 19},
      {"IsEyeTrackingReady", SLOT(IsEyeTrackingReady), 20},
      {"turnOnEyeLEDs", SLOT(turnOnEyeLEDs), 21},
      {"turnOffEyeLEDs", SLOT(turnOffEyeLEDs), 22},
      {"getEyeLEDBrightnessInfo", SLOT(getEyeLEDBrightnessInfo), 23},
      {"setEyeLEDBrightness", SLOT(setEyeLEDBrightness), 24},
      {"TareOrientationSensor", SLOT(TareOrientationSensor), 25},
      {"IsPositionReady", SLOT(IsPositionReady), 26},
      {"TarePositionSensors", SLOT(TarePositionSensors), 27},
      {"TurnOnPositionTrackingLEDs", SLOT(TurnOnPositionTrackingLEDs), 28},
      {"TurnOffPositionTrackingLEDs", SLOT(TurnOffPositionTrackingLEDs), 29},
      {"GetHmdPose", SLOT(GetHmdPose), 30},
      {"GetPoseByIndex", SLOT(GetPoseByIndex), 31},
      {"GetIOD", SLOT(GetIOD), 32},
      {"GetProjectionMatricesLH", SLOT(GetProjectionMatricesLH), 33},
      {"GetProjectionMatricesRH", SLOT(GetProjectionMatricesRH), 34},
      {"GetRawProjectionValues", SLOT(GetRawProjectionValues), 35},
      {"GetEyeToHeadMatrices", SLOT(GetEyeToHeadMatrices), 36},
      {"EnsureEyeTrackingCalibration", SLOT(EnsureEyeTrackingCalibration), 37},
      {"StartFullCalibrationDefault", SLOT(StartFullCalibrationDefault), 38},
      {"StartFullCalibrationRaw", SLOT(StartFullCalibrationRaw), 39},
      {"StopFullCalibrationRaw", SLOT(StopFullCalibrationRaw), 40},
      {"AddRegistration", SLOT(AddRegistration), 41},
      {"RemoveRegistration", SLOT(RemoveRegistration), 42},
      {"HasRegistration", SLOT(HasRegistration), 43},
      {"GetRequestedCapabilities", SLOT(GetRequestedCapabilities), 44},
      {"StartFullCalibration", SLOT(StartFullCalibration), 45},
      {"StopFullCalibration", SLOT(StopFullCalibration), 46},
      {"StartCalibration", SLOT(StartCalibration), 47},
      {"StopCalibration", SLOT(StopCalibration), 48},
      {"GetHeadsetStateFlag", SLOT(GetHeadsetStateFlag), 49},
      {"TickCalibration", SLOT(TickCalibration), 50},
      {"GetGazeBlock", SLOT(GetGazeBlock), 51},
      {"IsEyeTrackingActive", SLOT(IsEyeTrackingActive), 52},
      {"SetNeedsDirectScreenAccess", SLOT(SetNeedsDirectScreenAccess), 53},
      {"GetHeadsetStateValue", SLOT(GetHeadsetStateValue), 54},
      {"SetProfile", SLOT(SetProfile), 55},
      {"StartRecording", SLOT(StartRecording), 56},
      {"stopRecording", SLOT(stopRecording), 57},
      {"getRecordingState", SLOT(getRecordingState), 58},
      {"startPlaying", SLOT(startPlaying), 59},
      {"pausePlaying", SLOT(pausePlaying), 60},
      {"stopPlaying", SLOT(stopPlaying), 61},
      {"getPlayingState", SLOT(getPlayingState), 62},
      {"RegisterResearchCapabilities", SLOT(RegisterResearchCapabilities), 63},
      {"UnregisterResearchCapabilities", SLOT(UnregisterResearchCapabilities), 64},
      {"GetEyeImageData", SLOT(GetEyeImageData), 65},
      {"GetPositionImageData", SLOT(GetPositionImageData), 66},
      {"GetEyeValues", SLOT(GetEyeValues), 67},
  };
  // EXPECT lets the loop run on after a mismatch, so one run names all the displaced functions;
  // the first one reported shows where the order changed.
  for (const auto& s : slots) EXPECT_EQ(s.slot, s.expected) << s.name;
}

}  // namespace
