#include "headset/RunningHeartbeats.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "headset/HeartbeatSharedData.h"

namespace Quor {

namespace {

// A leaf lock: taken with no other lock of the client held, or under the
// client's Initialise lock only.
struct Listing {
  std::mutex mutex;
  std::vector<const HeartbeatSharedData*> running;
};

// Never destroyed: a detached thread may end during the process's static
// destruction, and the listing must be a root for as long as any runs.
Listing& TheListing() {
  static Listing* listing = new Listing;
  return *listing;
}

void Erase(Listing& listing, const HeartbeatSharedData* data) {
  auto it = std::find(listing.running.begin(), listing.running.end(), data);
  if (it == listing.running.end()) return;
  *it = listing.running.back();
  listing.running.pop_back();
}

}  // namespace

void RunningHeartbeats::add(const HeartbeatSharedData* data) {
  Listing& listing = TheListing();
  std::lock_guard<std::mutex> lock(listing.mutex);
  listing.running.push_back(data);
}

void RunningHeartbeats::remove(const HeartbeatSharedData* data) noexcept {
  Listing& listing = TheListing();
  std::lock_guard<std::mutex> lock(listing.mutex);
  Erase(listing, data);
}

void RunningHeartbeats::release(std::shared_ptr<HeartbeatSharedData>& data) noexcept {
  Listing& listing = TheListing();
  std::lock_guard<std::mutex> lock(listing.mutex);
  const HeartbeatSharedData* listed = data.get();
  data.reset();  // frees the data when the client has gone
  Erase(listing, listed);
}

size_t RunningHeartbeats::count() noexcept {
  Listing& listing = TheListing();
  std::lock_guard<std::mutex> lock(listing.mutex);
  return listing.running.size();
}

}  // namespace Quor
