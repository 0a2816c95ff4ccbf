#include "fuzz/HeadsetHarness.h"

#include <windows.h>

#include <cstring>
#include <stdexcept>
#include <utility>

#include "ipc/StorageSize.h"
#include "src/RuntimeCommon/QuorRPC.pb.h"

namespace QuorFuzz {

namespace {
constexpr size_t kMaxPatch = 64;
}  // namespace

HeadsetHarness& HeadsetHarness::instance() {
  static HeadsetHarness* harness = new HeadsetHarness();  // lives as long as the process: its threads do
  return *harness;
}

HeadsetHarness::HeadsetHarness() {
  const FuzzPorts& ports = PrepareFuzzEnvironment();
  for (size_t i = 0; i < kTypes.size(); ++i) {
    Region& region = regions_[i];
    region.size = static_cast<size_t>(Quor::GetStorageSize(kTypes[i], 18));
    region.name = "Local\\QuorFuzzRuntime_" + std::to_string(GetCurrentProcessId()) + "_" +
                  std::to_string(static_cast<int>(kTypes[i]));
    region.mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        static_cast<DWORD>(region.size), region.name.c_str());
    if (!region.mapping) throw std::runtime_error("CreateFileMapping failed for " + region.name);
    region.view = static_cast<uint8_t*>(MapViewOfFile(region.mapping, FILE_MAP_ALL_ACCESS, 0, 0, region.size));
    if (!region.view) throw std::runtime_error("MapViewOfFile failed for " + region.name);
    std::memset(region.view, 0, region.size);
  }
  peer_ = std::make_unique<RuntimePeer>(ports.runtime, [this](const std::string& request) { return answer(request); });
  client_ = Quor::ClientHeadset::make();
  if (!client_) throw std::runtime_error("ClientHeadset::make failed");
  using Caps = QuorPublic::ClientCapabilities;
  client_->Initialise(static_cast<int>(Caps::Gaze) | static_cast<int>(Caps::Orientation) |
                      static_cast<int>(Caps::Position));
  restoreRegistrations();
}

std::string HeadsetHarness::answer(const std::string& request) {
  {
    std::lock_guard lock(mutex_);
    if (!replies_.empty()) {
      std::string reply = std::move(replies_.front());
      replies_.pop_front();
      taken_ = true;
      return reply;
    }
  }
  Quor::ServiceCommand command;
  Quor::ServerResponse reply;
  reply.set_error(false);
  if (command.ParseFromString(request) && command.op() == Quor::ServiceCommand::REQUESTDATA) {
    for (size_t i = 0; i < kTypes.size(); ++i) {
      if (static_cast<int>(kTypes[i]) == command.datatype()) reply.set_dataaddress(regions_[i].name);
    }
  }
  return reply.SerializeAsString();
}

void HeadsetHarness::queueReplies(std::deque<std::string> replies) {
  std::lock_guard lock(mutex_);
  replies_ = std::move(replies);
  taken_ = false;
}

bool HeadsetHarness::clearReplies() {
  std::lock_guard lock(mutex_);
  replies_.clear();
  return std::exchange(taken_, false);
}

void HeadsetHarness::restoreRegistrations() {
  // Dropping and adding again reopens each type at the target's own region,
  // whatever name an input's reply switched it to.
  for (Quor::DataType type : kTypes) {
    if (client_->HasRegistration(type)) client_->RemoveRegistration(type);
    client_->AddRegistration(type);
  }
}

std::string HeadsetHarness::replyFrom(FuzzInput& input) const {
  if (input.flag()) return input.text();
  Quor::ServerResponse reply;
  const uint16_t present = input.integer<uint16_t>();
  reply.set_error(input.flag());
  if (present & 1) reply.set_errorcode(input.integer<int32_t>());
  if (present & 2) {
    const uint8_t which = input.byte();
    reply.set_dataaddress(which < kTypes.size() ? regions_[which].name : input.text());
  }
  if (present & 4) {
    auto* version = reply.mutable_version();
    version->set_major_num(input.integer<int32_t>());
    version->set_minor_num(input.integer<int32_t>());
    version->set_build_num(input.integer<int32_t>());
  }
  if (present & 8) reply.set_capabilities(input.integer<int32_t>());
  if (present & 16) reply.set_booldata(input.flag());
  if (present & 32) reply.set_intdata(input.integer<int64_t>());
  if (present & 64) reply.set_intdata2(input.integer<int64_t>());
  if (present & 128) reply.set_stringdata(input.text());
  if (present & 256) {
    auto* info = reply.mutable_headsethardwareinfo();
    info->set_serialnumber(input.text(1024));
    info->set_manufacturer(input.text());
    info->set_modelname(input.text());
  }
  if (present & 512) {
    auto* led = reply.mutable_eyeledinfo();
    float values[4];
    input.fill(values, sizeof values);
    led->set_defaultbrightnessleft(values[0]);
    led->set_defaultbrightnessright(values[1]);
    led->set_currentbrightnessleft(values[2]);
    led->set_currentbrightnessright(values[3]);
  }
  if (present & 1024) {
    auto* calibration = reply.mutable_calibrationdata();
    double point[3];
    input.fill(point, sizeof point);
    calibration->mutable_calibrationpoint()->set_x(point[0]);
    calibration->mutable_calibrationpoint()->set_y(point[1]);
    if (input.flag()) calibration->mutable_calibrationpoint()->set_z(point[2]);
    float scale;
    input.fill(&scale, sizeof scale);
    calibration->set_calibrationscale(scale);
    calibration->set_shouldstopcalibration(input.flag());
  }
  return reply.SerializePartialAsString();
}

void HeadsetHarness::applyPatches(FuzzInput& input, int count) {
  for (int i = 0; i < count && !input.empty(); ++i) {
    const size_t index = input.byte() % kTypes.size();
    Region& region = regions_[index];
    const uint8_t kind = input.byte();
    if (kind % 4 == 0 && region.size >= 16) {
      // One consistent stamp at both ends: the image records' frame check
      // passes, and the reader goes on to the fields behind it.
      const uint64_t stamp = input.integer<uint64_t>();
      std::memcpy(region.view, &stamp, sizeof stamp);
      std::memcpy(region.view + region.size - sizeof stamp, &stamp, sizeof stamp);
      patches_.push_back({index, 0, sizeof stamp});
      patches_.push_back({index, region.size - sizeof stamp, sizeof stamp});
      continue;
    }
    const size_t offset = input.integer<uint32_t>() % region.size;
    size_t length = 1 + input.byte() % kMaxPatch;
    if (length > region.size - offset) length = region.size - offset;
    input.fill(region.view + offset, length);
    patches_.push_back({index, offset, length});
  }
}

void HeadsetHarness::undoPatches() {
  for (const Patch& patch : patches_) std::memset(regions_[patch.region].view + patch.offset, 0, patch.length);
  patches_.clear();
}

}  // namespace QuorFuzz
