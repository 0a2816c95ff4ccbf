// A real headset client (ClientHeadset::make, Initialise) talking to a
// runtime peer inside the fuzz target, over the module's own sockets, with
// the runtime's data regions made by the target as real named shared memory
// that it writes as a hostile runtime would. One per process: the client's
// heartbeat and registrations run as they do in a host.
//
// The peer answers every request with the next queued reply; with none
// queued it answers as a healthy runtime (REQUESTDATA with the name of the
// target's region of that type, everything else with Error false).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "common/errors/Enums.h"
#include "fuzz/FuzzEnvironment.h"
#include "fuzz/FuzzInput.h"
#include "headset/ClientHeadset.h"

namespace QuorFuzz {

class HeadsetHarness {
 public:
  // Every data type the client can hold a region of.
  static constexpr std::array<Quor::DataType, 7> kTypes = {
      Quor::DataType::HeadsetState, Quor::DataType::Orientation, Quor::DataType::Position, Quor::DataType::Gaze,
      Quor::DataType::EyeImage,     Quor::DataType::PositionImage, Quor::DataType::Metrics};

  static HeadsetHarness& instance();

  Quor::ClientHeadset& client() { return *client_; }

  // The region of kTypes[index]: its writable view and size.
  uint8_t* region(size_t index) { return regions_[index].view; }
  size_t regionSize(size_t index) const { return regions_[index].size; }
  const std::string& regionName(size_t index) const { return regions_[index].name; }

  // Replies for the next requests, raw bytes each.
  void queueReplies(std::deque<std::string> replies);
  // Drops what is left of the queue; true when any reply was taken.
  bool clearReplies();
  // Brings the client back to holding the target's region of every type,
  // after an input that changed its registrations.
  void restoreRegistrations();

  // A reply built from the input: raw bytes, or a ServerResponse whose
  // fields the input chooses (names of the target's regions among them).
  std::string replyFrom(FuzzInput& input) const;

  // Input-chosen writes into the regions: `count` patches (type, offset,
  // bytes); each is remembered so that `undoPatches` zeroes it again.
  void applyPatches(FuzzInput& input, int count);
  void undoPatches();
  // Remembers bytes the target wrote itself, for `undoPatches`.
  void markPatched(size_t index, size_t offset, size_t length) { patches_.push_back({index, offset, length}); }

 private:
  HeadsetHarness();
  std::string answer(const std::string& request);

  struct Region {
    std::string name;
    void* mapping = nullptr;
    uint8_t* view = nullptr;
    size_t size = 0;
  };
  struct Patch {
    size_t region;
    size_t offset;
    size_t length;
  };

  std::array<Region, kTypes.size()> regions_;
  std::mutex mutex_;
  std::deque<std::string> replies_;
  bool taken_ = false;
  std::deque<Patch> patches_;
  std::unique_ptr<RuntimePeer> peer_;
  std::unique_ptr<Quor::ClientHeadset> client_;
};

}  // namespace QuorFuzz
