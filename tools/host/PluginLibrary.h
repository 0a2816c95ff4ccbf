// The plug-in loaded as a host loads it: by path, its exports by name.
#pragma once

#include <string>

#include "QuorUnityFuncs.h"

// The plug-in's 13 exports, in the order of its public header.
#define QUOR_PLUGIN_EXPORTS(X) \
  X(UnityPluginLoad)           \
  X(UnityPluginUnload)         \
  X(destroyResources)          \
  X(resetState)                \
  X(isCompositorReady)         \
  X(getLayerForCreateInfo)     \
  X(getIdealLayerDimensions)   \
  X(setLeftEyeTexture)         \
  X(setRightEyeTexture)        \
  X(setPoseForSubmit)          \
  X(getLastPose)               \
  X(getSubmitFunctionPtr)      \
  X(getWfrpFunctionPtr)

namespace QuorHost {

struct PluginExports {
  void(UNITY_INTERFACE_API* UnityPluginLoad)(IUnityInterfaces*);
  void(UNITY_INTERFACE_API* UnityPluginUnload)();
  void (*destroyResources)();
  void (*resetState)();
  Quor_ErrorCode (*isCompositorReady)(bool*);
  int32_t (*getLayerForCreateInfo)(const LayerCreateInfo*);
  void (*getIdealLayerDimensions)(int32_t, int32_t*);
  void (*setLeftEyeTexture)(int32_t, void*);
  void (*setRightEyeTexture)(int32_t, void*);
  void (*setPoseForSubmit)(int32_t, const Pose*);
  Pose (*getLastPose)();
  UnityRenderingEvent (*getSubmitFunctionPtr)();
  UnityRenderingEvent (*getWfrpFunctionPtr)();
};

class PluginLibrary {
 public:
  // Throws std::runtime_error naming the library or the missing export.
  explicit PluginLibrary(const std::string& path);
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  const PluginExports& exports() const { return exports_; }
  const PluginExports* operator->() const { return &exports_; }

  // The plug-in next to this program: <dir>/../lib/libQuorUnityFuncs.so.
  static std::string DefaultPath();

 private:
  void* handle_ = nullptr;
  PluginExports exports_{};
};

}  // namespace QuorHost
