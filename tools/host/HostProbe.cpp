/*
 * Takes the plug-in through one load, use and unload on the calling thread and prints what came
 * back. The readiness flag and the size are filled beforehand with values that show whether the
 * call wrote to them. The layer id from getLayerForCreateInfo goes into the later calls whatever
 * it is, and the result is 0 whatever the answers, so only the printed lines tell how the plug-in
 * did.
 */
#include "tools/host/HostProbe.h"

#include <cstdio>
#include <cstring>

#include "common/errors/Quor_ErrorCode.h"

namespace QuorHost {

namespace {

const char* ErrorName(Quor_ErrorCode code) {
  switch (code) {
#define QUOR_HOST_ERROR_NAME(name, value) \
  case Quor_ErrorCode_##name:             \
    return #name;
    // Expands to one case per code in the list, so a code added there gets its name here without a
    // change. A value outside the list falls through to "?".
    QUOR_ERROR_CODES(QUOR_HOST_ERROR_NAME)
#undef QUOR_HOST_ERROR_NAME
  }
  return "?";
}

bool AllZero(const Pose& pose) {
  // Looks at raw bytes, so a -0.0 or a set padding byte counts as not zero.
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&pose);
  for (size_t i = 0; i < sizeof pose; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

}  // namespace

int Probe(PluginLibrary& plugin, UnityHost& host) {
  const auto& x = plugin.exports();
  x.UnityPluginLoad(host.interfaces());
  std::printf("UnityPluginLoad: device-event callbacks registered: %zu\n", host.registeredCallbacks());

  bool ready = true;
  Quor_ErrorCode code = x.isCompositorReady(&ready);
  std::printf("isCompositorReady: %d %s, output %s\n", code, ErrorName(code), ready ? "untouched (still true)" : "false");

  LayerCreateInfo base{};
  int32_t layer = x.getLayerForCreateInfo(&base);
  std::printf("getLayerForCreateInfo(BASE, Auto): %d\n", layer);

  int32_t size[2] = {-7, -7};
  x.getIdealLayerDimensions(layer, size);
  std::printf("getIdealLayerDimensions(%d): %d x %d%s\n", layer, size[0], size[1],
              size[0] == -7 ? " (untouched: unknown layer)" : "");

  Pose pose{};
  pose.frameId = 42;
  x.setLeftEyeTexture(layer, nullptr);
  x.setRightEyeTexture(layer, nullptr);
  x.setPoseForSubmit(layer, &pose);
  std::printf("setLeftEyeTexture, setRightEyeTexture, setPoseForSubmit(%d): returned\n", layer);

  UnityRenderingEvent submit = x.getSubmitFunctionPtr();
  UnityRenderingEvent wfrp = x.getWfrpFunctionPtr();
  std::printf("getSubmitFunctionPtr: %s, getWfrpFunctionPtr: %s\n", submit ? "callback" : "null",
              wfrp ? "callback" : "null");
  // Called directly on this thread, with no render thread involved. A null pointer is reported
  // above and skipped here.
  if (submit) submit(layer);
  if (wfrp) wfrp(0);
  std::printf("submit and wait-for-render-pose callbacks: returned\n");

  Pose last = x.getLastPose();
  std::printf("getLastPose: %zu bytes, %s\n", sizeof last, AllZero(last) ? "all zero" : "not zero");

  host.sendDeviceEvent(kUnityGfxDeviceEventBeforeReset);
  host.sendDeviceEvent(kUnityGfxDeviceEventAfterReset);
  x.resetState();
  x.destroyResources();
  std::printf("device events BeforeReset/AfterReset, resetState, destroyResources: returned\n");

  x.UnityPluginUnload();
  std::printf("UnityPluginUnload: device-event callbacks registered: %zu\n", host.registeredCallbacks());
  return 0;
}

}  // namespace QuorHost
