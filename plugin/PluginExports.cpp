// The C exports. Each is a boundary: nothing thrown inside leaves it.
#include <utility>

#include "common/errors/CurrentExceptionText.h"
#include "common/logging/LogStream.h"
#include "plugin/ModuleExit.h"
#include "plugin/ModulePin.h"
#include "plugin/PluginState.h"
#include "QuorUnityFuncs.h"

using Quor::PluginState;

namespace {

// The module-wide state, torn down with the module: at process exit, as the
// module pins itself at load.
struct ModuleState {
  PluginState state;
  ~ModuleState() {
    // The client's teardown would wait for its threads, which Windows has
    // already ended at this point: the process would hang at exit.
    if (Quor::ThreadsEndedByProcessExit()) state.abandonClient();
  }
};
ModuleState gModule;
PluginState& gState = gModule.state;

template <class Fn, class Result>
Result Guarded(const char* context, Result fallback, Fn&& fn) noexcept {
  try {
    return std::forward<Fn>(fn)();
  } catch (...) {
    // Like every line of the shell: Debug, behind the shell's own prefix.
    // The line is all that may fail here: the host gets its fallback anyway.
    try {
      Quor::LogStream(Quor::LogLevel::Debug, "[QUOR Native] ") << context << ": " << Quor::CurrentExceptionText();
    } catch (...) {
    }
    return fallback;
  }
}

template <class Fn>
void Guarded(const char* context, Fn&& fn) noexcept {
  Guarded(context, 0, [&] {
    std::forward<Fn>(fn)();
    return 0;
  });
}

void UNITY_INTERFACE_API HandleDeviceEvent(UnityGfxDeviceEventType event) {
  Guarded("handleDeviceEvent", [&] { gState.handleDeviceEvent(event); });
}

void UNITY_INTERFACE_API SubmitCallback(int eventId) {
  Guarded("submitCallback", [&] { gState.submit(eventId); });
}

void UNITY_INTERFACE_API WfrpCallback(int) {
  Guarded("wfrpCallback", [&] { gState.waitForRenderPose(); });
}

}  // namespace

extern "C" {

UNITY_INTERFACE_EXPORT void UNITY_INTERFACE_API UnityPluginLoad(IUnityInterfaces* interfaces) {
  Quor::PinThisModule();
  Guarded("UnityPluginLoad", [&] { gState.load(interfaces, HandleDeviceEvent); });
}

UNITY_INTERFACE_EXPORT void UNITY_INTERFACE_API UnityPluginUnload(void) {
  Guarded("UnityPluginUnload", [&] { gState.unload(HandleDeviceEvent); });
}

UNITY_INTERFACE_EXPORT void destroyResources(void) {
  Guarded("destroyResources", [&] { gState.destroyResources(); });
}

UNITY_INTERFACE_EXPORT void resetState(void) {
  Guarded("resetState", [&] { gState.resetState(); });
}

UNITY_INTERFACE_EXPORT Quor_ErrorCode isCompositorReady(bool* outReady) {
  return Guarded("isCompositorReady", Quor_ErrorCode_UnknownError,
                 [&] { return static_cast<Quor_ErrorCode>(gState.isCompositorReady(outReady)); });
}

UNITY_INTERFACE_EXPORT int32_t getLayerForCreateInfo(const LayerCreateInfo* info) {
  return Guarded("getLayerForCreateInfo", int32_t{-1}, [&] { return info ? gState.getLayerForCreateInfo(*info) : -1; });
}

UNITY_INTERFACE_EXPORT void getIdealLayerDimensions(int32_t layerId, int32_t* outSize) {
  Guarded("getIdealLayerDimensions", [&] { gState.getIdealLayerDimensions(layerId, outSize); });
}

UNITY_INTERFACE_EXPORT void setLeftEyeTexture(int32_t layerId, void* nativeTexture) {
  Guarded("setLeftEyeTexture", [&] { gState.setLeftEyeTexture(layerId, nativeTexture); });
}

UNITY_INTERFACE_EXPORT void setRightEyeTexture(int32_t layerId, void* nativeTexture) {
  Guarded("setRightEyeTexture", [&] { gState.setRightEyeTexture(layerId, nativeTexture); });
}

UNITY_INTERFACE_EXPORT void setPoseForSubmit(int32_t layerId, const Pose* pose) {
  Guarded("setPoseForSubmit", [&] { gState.setPoseForSubmit(layerId, pose); });
}

UNITY_INTERFACE_EXPORT Pose getLastPose(void) {
  return Guarded("getLastPose", Pose{}, [&] { return gState.lastPose(); });
}

UNITY_INTERFACE_EXPORT UnityRenderingEvent getSubmitFunctionPtr(void) { return SubmitCallback; }

UNITY_INTERFACE_EXPORT UnityRenderingEvent getWfrpFunctionPtr(void) { return WfrpCallback; }

}  // extern "C"
