#include "services/runtime/HeadsetSimulation.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/platform/Clock.h"
#include "common/platform/ThreadName.h"
#include "ipc/contracts/RuntimeRecords.h"
#include "ipc/StorageSize.h"
#include "ipc/contracts/Versions.h"

namespace QuorRuntime {

using Quor::DataType;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kEyeImageWidth = 640, kEyeImageHeight = 360;  // two eyes side by side in 460800 bytes
constexpr int kPositionImageWidth = 1280, kPositionImageHeight = 720;

// Rotation about y (yaw) after rotation about x (pitch), as x, y, z, w.
void YawPitchQuaternion(float yaw, float pitch, float out[4]) {
  const double cy = std::cos(yaw / 2), sy = std::sin(yaw / 2);
  const double cp = std::cos(pitch / 2), sp = std::sin(pitch / 2);
  out[0] = static_cast<float>(cy * sp);
  out[1] = static_cast<float>(sy * cp);
  out[2] = static_cast<float>(-sy * sp);
  out[3] = static_cast<float>(cy * cp);
}

void Normalise(float v[3]) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (int i = 0; i < 3; ++i) v[i] /= length;
}

}  // namespace

HeadsetSimulation::HeadsetSimulation(RuntimeRegions& regions, const std::string& eventName, bool stillHead)
    : regions_(regions),
      eyeFrame_(Quor::CreateSyncSignal(eventName)),
      startNs_(Quor::SteadyNowNs()),
      sway_(stillHead ? 0.0 : 1.0) {}

HeadsetSimulation::~HeadsetSimulation() { stop(); }

void HeadsetSimulation::start() {
  running_ = true;
  thread_ = std::thread(&HeadsetSimulation::run, this);
}

void HeadsetSimulation::stop() noexcept {
  running_ = false;
  if (thread_.joinable()) thread_.join();
}

int64_t HeadsetSimulation::nowMs() const noexcept { return (Quor::SteadyNowNs() - startNs_) / 1000000; }

double HeadsetSimulation::seconds() const noexcept {
  return static_cast<double>(Quor::SteadyNowNs() - startNs_) / 1e9;
}

HeadsetControls HeadsetSimulation::snapshot() {
  auto shared = controls_.lock();
  return *shared;
}

void HeadsetSimulation::initialise(DataType type, std::byte* region) {
  const double t = seconds();
  const int64_t now = nowMs();
  const HeadsetControls controls = snapshot();
  const auto tick = static_cast<uint64_t>(t * 1000);
  switch (type) {
    case DataType::HeadsetState:
      writeState(region, now, lastEye_.load(), controls);
      break;
    case DataType::Orientation:
    case DataType::Position:
      writePose(region, t, tick, controls);
      break;
    case DataType::Gaze:
      writeGaze(region, t, now, tick * 120 / 1000);
      break;
    case DataType::EyeImage:
      writeImage(region, type, tick * 120 / 1000);
      break;
    case DataType::PositionImage:
      writeImage(region, type, tick * 60 / 1000);
      break;
    case DataType::Metrics:
      FillMetrics(region);
      break;
    case DataType::Message:
      break;
  }
}

void HeadsetSimulation::run() noexcept {
  Quor::SetThreadName("RuntimeSimulation");
  using Clock = std::chrono::steady_clock;
  auto next = Clock::now();
  uint64_t eyeFrame = UINT64_MAX;
  while (running_.load()) {
    const double t = seconds();
    const int64_t now = nowMs();
    const auto tick = static_cast<uint64_t>(t * 1000);
    HeadsetControls controls = snapshot();
    if (controls.tareRequested || controls.tarePositionRequested) {
      // The current yaw and position become the zero of later poses.
      auto shared = controls_.lock();
      if (shared->tareRequested) shared->tareYaw = static_cast<float>(sway_ * 0.35 * std::sin(2 * kPi * t / 8.0));
      if (shared->tarePositionRequested) {
        shared->tarePosition[0] = static_cast<float>(sway_ * 0.03 * std::sin(2 * kPi * t / 7.0));
        shared->tarePosition[1] = static_cast<float>(sway_ * 0.01 * std::sin(2 * kPi * t / 3.1));
        shared->tarePosition[2] = static_cast<float>(sway_ * 0.02 * std::sin(2 * kPi * t / 9.0));
      }
      shared->tareRequested = shared->tarePositionRequested = false;
      controls = *shared;
    }
    for (DataType type : {DataType::Orientation, DataType::Position}) {
      if (std::byte* region = regions_.memory(type)) writePose(region, t, tick, controls);
    }
    // The eye camera runs at 120 Hz, the position camera at 60 Hz.
    const uint64_t dueEyeFrame = tick * 120 / 1000;
    if (dueEyeFrame != eyeFrame) {
      eyeFrame = dueEyeFrame;
      if (controls.eyeTracking) lastEye_ = now;
      if (std::byte* region = regions_.memory(DataType::Gaze)) writeGaze(region, t, now, eyeFrame);
      if (std::byte* region = regions_.memory(DataType::EyeImage)) writeImage(region, DataType::EyeImage, eyeFrame);
      if (eyeFrame % 2 == 0) {
        if (std::byte* region = regions_.memory(DataType::PositionImage)) {
          writeImage(region, DataType::PositionImage, eyeFrame / 2);
        }
      }
      try {
        eyeFrame_.signal();
      } catch (...) {
        // The event is ours and lives as long as we do; nothing to report per frame.
      }
    }
    if (std::byte* region = regions_.memory(DataType::HeadsetState)) writeState(region, now, lastEye_.load(), controls);
    next += std::chrono::microseconds(1000);
    const auto current = Clock::now();
    if (next < current - std::chrono::milliseconds(50)) next = current;  // no race to catch up after a stall
    std::this_thread::sleep_until(next);
  }
}

void HeadsetSimulation::writePose(std::byte* region, double t, uint64_t tick, const HeadsetControls& controls) {
  // A slow yaw and pitch sway around a standing position (none for a still head).
  const double a = sway_;
  const float yaw = static_cast<float>(a * 0.35 * std::sin(2 * kPi * t / 8.0));
  const float pitch = static_cast<float>(a * 0.12 * std::sin(2 * kPi * t / 5.3));
  const float where[3] = {static_cast<float>(a * 0.03 * std::sin(2 * kPi * t / 7.0)),
                          static_cast<float>(a * 0.01 * std::sin(2 * kPi * t / 3.1)),
                          static_cast<float>(a * 0.02 * std::sin(2 * kPi * t / 9.0))};
  Quor::PoseRecord record{};
  record.poseId = tick + 1;
  record.poseTimestamp = static_cast<uint64_t>(Quor::SteadyNowNs() / 1000);
  Quor::PoseEntry& headset = record.entries[0];
  YawPitchQuaternion(yaw - controls.tareYaw, pitch, headset.orientation);
  std::memcpy(headset.orientation2, headset.orientation, sizeof headset.orientation);
  for (int i = 0; i < 3; ++i) headset.position[i] = where[i] - controls.tarePosition[i];
  // Vectors A to D: angular velocity, linear velocity, angular and linear acceleration.
  headset.vectorA[0] = static_cast<float>(a * 0.12 * 2 * kPi / 5.3 * std::cos(2 * kPi * t / 5.3));
  headset.vectorA[1] = static_cast<float>(a * 0.35 * 2 * kPi / 8.0 * std::cos(2 * kPi * t / 8.0));
  headset.vectorB[0] = static_cast<float>(a * 0.03 * 2 * kPi / 7.0 * std::cos(2 * kPi * t / 7.0));
  headset.vectorC[1] = static_cast<float>(a * -0.35 * std::pow(2 * kPi / 8.0, 2) * std::sin(2 * kPi * t / 8.0));
  headset.vectorD[0] = static_cast<float>(a * -0.03 * std::pow(2 * kPi / 7.0, 2) * std::sin(2 * kPi * t / 7.0));
  headset.standingHeightSource = 0.65f + headset.position[1];
  headset.valid = true;
  if (!controls.positionLeds) std::memset(headset.position, 0, sizeof headset.position);
  std::memcpy(region, &record, sizeof record);
}

void HeadsetSimulation::writeState(std::byte* region, int64_t now, int64_t lastEye, const HeadsetControls& controls) {
  Quor::HeadsetStateRecord state{};
  state.now = now;
  state.eyeFlag1 = true;
  state.eyeFlag2 = true;
  state.positionFlag1 = controls.positionLeds;
  state.positionFlag2 = true;
  state.orientationFlag = true;
  state.hardwareFlag = true;
  state.firmwareVersion = 0x0311;
  state.eyeTrackingFlag = controls.eyeTracking;
  state.eyeTrackingCalibrated = controls.eyeTrackingCalibrated;
  state.lastEyeUpdate = lastEye;
  state.motionFlag = true;
  state.positionTrackingFlag = controls.positionLeds;
  state.lastPositionUpdate = controls.positionLeds ? now : 0;
  std::memcpy(region, &state, sizeof state);
}

void HeadsetSimulation::writeGaze(std::byte* region, double t, int64_t now, uint64_t frame) {
  Quor::GazeRecord gaze{};
  // The eyes look around a slow figure of eight; the lids close for 150 ms every 4 s.
  const float x = static_cast<float>(0.25 * std::sin(2 * kPi * t / 6.0));
  const float y = static_cast<float>(0.12 * std::sin(4 * kPi * t / 6.0));
  const bool closed = std::fmod(t, 4.0) > 3.85;
  const float convergenceDistance = 1.5f;
  for (int eye = 0; eye < 2; ++eye) {
    Quor::GazeEye& e = gaze.eyes[eye];
    const float eyeX = eye == 0 ? -0.032f : 0.032f;
    float v[3] = {x - eyeX / convergenceDistance, y, 1.0f};
    Normalise(v);
    std::memcpy(e.gaze, v, sizeof v);
    e.valueA = 3500.0f + 200.0f * static_cast<float>(std::sin(t + eye));  // pupil diameter, micrometres
    e.valueB = 900.0f;
    e.eyePair[0] = static_cast<uint8_t>(eye);
    e.eyePair[1] = static_cast<uint8_t>(frame & 0xFF);
    e.flags = closed ? Quor::kEyeClosed : 0;
  }
  float direction[3] = {x, y, 1.0f};
  Normalise(direction);
  std::memcpy(gaze.convergenceDirection, direction, sizeof direction);
  gaze.convergenceValue1 = convergenceDistance;
  gaze.convergenceValue2 = 0.9f;
  gaze.convergenceFlags = closed ? 0 : 1;
  gaze.timestamp = now;
  gaze.frameId = static_cast<int64_t>(frame);
  gaze.commonC = gaze.commonD = gaze.commonE = gaze.commonF = 1000.0f;
  const float one = 1.0f;
  const int32_t hundredFifty = 150;
  std::memcpy(gaze.gazeBlock + 24, &one, sizeof one);
  std::memcpy(gaze.gazeBlock + 32, &one, sizeof one);
  std::memcpy(gaze.gazeBlock + 40, &hundredFifty, sizeof hundredFifty);
  std::memcpy(region, &gaze, sizeof gaze);
}

void HeadsetSimulation::writeImage(std::byte* region, DataType type, uint64_t frame) {
  const size_t size = static_cast<size_t>(Quor::GetStorageSize(type, Quor::kProtocolVersion));
  const bool eye = type == DataType::EyeImage;
  const int width = eye ? 2 * kEyeImageWidth : kPositionImageWidth;
  const int height = eye ? kEyeImageHeight : kPositionImageHeight;
  const uint64_t stamp = frame + 1;
  // Readers copy the region front to back and take it as whole when both
  // stamps agree, so the frame is written back to front: the copy at the end
  // changes first and the stamp at the start last. A copy that began before
  // the frame then meets the new end stamp if it reads any new row, however
  // the two sides are scheduled; the other order would let a copy that was
  // overtaken by a writer paused in mid-frame see new rows between two old
  // stamps.
  std::atomic_ref<uint64_t> head(*reinterpret_cast<uint64_t*>(region));
  std::atomic_ref<uint64_t> tail(*reinterpret_cast<uint64_t*>(region + size - Quor::kImageTrailerSize));
  // An exchange that acquires: no later write (header, rows) moves before it.
  tail.exchange(stamp, std::memory_order_acq_rel);
  Quor::ImageHeader header{};
  header.frameStamp = stamp;
  header.byteCount = static_cast<uint32_t>(width * height);
  std::memcpy(region + 8, reinterpret_cast<const std::byte*>(&header) + 8, Quor::kImageDataOffset - 8);
  // A test pattern: diagonal bands that move by four pixels a frame.
  // Every row is the same ramp, started at a different phase: copy it.
  static const std::vector<uint8_t> ramp = [] {
    std::vector<uint8_t> values(2 * kPositionImageWidth + 256);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<uint8_t>(i & 0xFF);
    return values;
  }();
  auto* pixels = reinterpret_cast<uint8_t*>(region + Quor::kImageDataOffset);
  const size_t shift = static_cast<size_t>(frame * 4);
  for (int row = 0; row < height; ++row) {
    std::memcpy(pixels + static_cast<size_t>(row) * width, ramp.data() + ((row + shift) & 0xFF), static_cast<size_t>(width));
  }
  head.store(stamp, std::memory_order_release);
}

void HeadsetSimulation::FillMetrics(std::byte* region) noexcept {
  Quor::MetricsRecord metrics{};
  const float half = static_cast<float>(std::tan(50.0 * kPi / 180.0));  // 100 degrees per eye
  const float raw[4] = {-half, half, half, -half};
  std::memcpy(metrics.leftRaw, raw, sizeof raw);
  std::memcpy(metrics.rightRaw, raw, sizeof raw);
  for (int i = 0; i < 4; ++i) {
    metrics.leftEyeToHead[i * 5] = 1.0f;
    metrics.rightEyeToHead[i * 5] = 1.0f;
  }
  metrics.leftEyeToHead[12] = -0.032f;
  metrics.rightEyeToHead[12] = 0.032f;
  std::memcpy(region, &metrics, sizeof metrics);
}

}  // namespace QuorRuntime
