/*
 * Keeps the longest duration of each kind of call, in milliseconds, in two tables. add raises
 * both, and takeRecent reports and empties only the recent one, so its next report covers just the
 * calls made since.
 */
#include "tools/host/CallTimes.h"

#include <algorithm>
#include <cstdio>

namespace QuorHost {

const char* CallName(Call call) {
  switch (call) {
    case Call::UnityPluginLoad: return "UnityPluginLoad";
    case Call::UnityPluginUnload: return "UnityPluginUnload";
    case Call::DeviceEvent: return "device event";
    case Call::destroyResources: return "destroyResources";
    case Call::resetState: return "resetState";
    case Call::isCompositorReady: return "isCompositorReady";
    case Call::getLayerForCreateInfo: return "getLayerForCreateInfo";
    case Call::getIdealLayerDimensions: return "getIdealLayerDimensions";
    case Call::setLeftEyeTexture: return "setLeftEyeTexture";
    case Call::setRightEyeTexture: return "setRightEyeTexture";
    case Call::setPoseForSubmit: return "setPoseForSubmit";
    case Call::getLastPose: return "getLastPose";
    case Call::Submit: return "submit";
    case Call::WaitForRenderPose: return "WaitForRenderPose";
    case Call::Count: break;
  }
  // Reached for Count and for values outside the enumeration.
  return "?";
}

void CallTimes::add(Call call, Clock::duration elapsed) {
  const double ms = std::chrono::duration<double, std::milli>(elapsed).count();
  const size_t i = static_cast<size_t>(call);
  // A maximum, not a sum: calls of 2, 5 and 3 ms leave 5.
  total_[i] = std::max(total_[i], ms);
  recent_[i] = std::max(recent_[i], ms);
}

std::string CallTimes::takeRecent() {
  std::string out = Format(recent_);
  recent_ = Empty();
  return out;
}

std::string CallTimes::Format(const Table& table) {
  std::string out;
  char item[96];
  for (size_t i = 0; i < table.size(); ++i) {
    // A negative entry is left out; a measured 0 is still listed.
    if (table[i] < 0) continue;
    // The separator goes before each item but the first, as in "submit 1.25 ms, WaitForRenderPose
    // 11.00 ms".
    std::snprintf(item, sizeof item, "%s%s %.2f ms", out.empty() ? "" : ", ", CallName(static_cast<Call>(i)),
                  table[i]);
    out += item;
  }
  return out;
}

}  // namespace QuorHost
