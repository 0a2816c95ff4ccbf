// The simulated headset: a thread that keeps every created region current
// (pose at 1000 Hz, headset state with its clock, gaze and eye images at the
// eye-camera rate of 120 Hz, position images at 60 Hz, fixed metrics) and
// sets the eye-frame event once per eye-camera frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "common/platform/Exclusive.h"
#include "ipc/SyncSignal.h"
#include "services/runtime/RuntimeRegions.h"

namespace QuorRuntime {

// What the commands change in the simulation.
struct HeadsetControls {
  bool eyeTracking = true;         // STOPEYETRACKING / RESUMEEYETRACKING
  bool eyeTrackingCalibrated = true;
  bool positionLeds = true;        // position tracking needs its LEDs
  float tareYaw = 0;               // subtracted from the simulated yaw
  float tarePosition[3] = {0, 0, 0};
  bool tareRequested = false;      // the next tick takes the current yaw as zero
  bool tarePositionRequested = false;
};

class HeadsetSimulation {
 public:
  // The eye-frame event is "Global\" + eventName. A still head rests at
  // the origin with the identity orientation instead of swaying.
  HeadsetSimulation(RuntimeRegions& regions, const std::string& eventName, bool stillHead = false);
  ~HeadsetSimulation();  // stops the thread
  HeadsetSimulation(const HeadsetSimulation&) = delete;
  HeadsetSimulation& operator=(const HeadsetSimulation&) = delete;

  void start();
  void stop() noexcept;

  Quor::Exclusive<HeadsetControls>& controls() noexcept { return controls_; }
  const std::string& eyeFrameEventName() const noexcept { return eyeFrame_.name(); }

  // Service time in milliseconds since the start: the clock of the headset
  // state record.
  int64_t nowMs() const noexcept;

  // Writes the first record into a region that is being created, before the
  // simulation thread sees it, so that no client ever reads an empty one.
  void initialise(Quor::DataType type, std::byte* region);

  // The fixed metrics: about 100 degrees of field of view per eye, 64 mm
  // between the eyes.
  static void FillMetrics(std::byte* region) noexcept;

 private:
  void run() noexcept;
  double seconds() const noexcept;
  HeadsetControls snapshot();
  void writePose(std::byte* region, double t, uint64_t tick, const HeadsetControls& controls);
  void writeState(std::byte* region, int64_t now, int64_t lastEye, const HeadsetControls& controls);
  void writeGaze(std::byte* region, double t, int64_t now, uint64_t frame);
  void writeImage(std::byte* region, Quor::DataType type, uint64_t frame);

  RuntimeRegions& regions_;
  Quor::SyncSignal eyeFrame_;
  Quor::Exclusive<HeadsetControls> controls_;
  std::atomic<bool> running_{false};
  std::thread thread_;
  int64_t startNs_;
  double sway_;  // the scale of the head's movement: 1, or 0 for a still head
  std::atomic<int64_t> lastEye_{0};
};

}  // namespace QuorRuntime
