// quor-host: stands in for the host engine. Loads the plug-in as the engine
// does, presents the plug-in interfaces and drives the exports.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "tools/host/PluginLibrary.h"
#include "tools/host/UnityHost.h"

namespace {

const char* ErrorName(Quor_ErrorCode code) {
  switch (code) {
#define QUOR_HOST_ERROR_NAME(name, value) \
  case Quor_ErrorCode_##name:             \
    return #name;
    QUOR_ERROR_CODES(QUOR_HOST_ERROR_NAME)
#undef QUOR_HOST_ERROR_NAME
  }
  return "?";
}

void Usage(FILE* out) {
  std::fprintf(out,
               "usage: quor-host [--plugin PATH] [--renderer null|d3d11|opengl]\n"
               "  Loads the plug-in, presents the engine's plug-in interfaces with the given\n"
               "  renderer, calls every export once and prints what each answered.\n");
}

bool AllZero(const Pose& pose) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&pose);
  for (size_t i = 0; i < sizeof pose; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

// Calls every export once and prints the answers.
int Probe(QuorHost::PluginLibrary& plugin, QuorHost::UnityHost& host) {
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

}  // namespace

int main(int argc, char** argv) {
  std::string pluginPath = QuorHost::PluginLibrary::DefaultPath();
  UnityGfxRenderer renderer = kUnityGfxRendererNull;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      Usage(stdout);
      return 0;
    } else if (arg == "--plugin" && i + 1 < argc) {
      pluginPath = argv[++i];
    } else if (arg == "--renderer" && i + 1 < argc) {
      bool ok = false;
      renderer = QuorHost::ParseRenderer(argv[++i], &ok);
      if (!ok) {
        std::fprintf(stderr, "quor-host: unknown renderer '%s'\n", argv[i]);
        Usage(stderr);
        return 2;
      }
    } else {
      std::fprintf(stderr, "quor-host: unknown argument '%s'\n", arg.c_str());
      Usage(stderr);
      return 2;
    }
  }
  try {
    QuorHost::PluginLibrary plugin(pluginPath);
    QuorHost::UnityHost host(renderer);
    std::printf("quor-host: loaded %s, renderer %s (%d)\n", pluginPath.c_str(), QuorHost::RendererName(renderer),
                static_cast<int>(renderer));
    return Probe(plugin, host);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quor-host: %s\n", e.what());
    return 1;
  }
}
