/* The plug-in's public C interface: the 13 functions the host engine's
 * scripts and render thread call, and the records they exchange. */
#ifndef QUOR_UNITY_FUNCS_H
#define QUOR_UNITY_FUNCS_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "IUnityGraphics.h"
#include "IUnityInterface.h"
#include "common/Pose.h"
#include "common/errors/Quor_ErrorCode.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A layer description, 16 bytes. type is a compositor client type (BASE 0,
 * OVERLAY 65536, DIAGNOSTIC 131072, ...); alphaMode is Auto 0, Opaque 1,
 * Blended 2. Padding bytes are never compared. */
typedef struct LayerCreateInfo {
  int32_t type;
  bool disableTimeWarp;
  int32_t alphaMode;
  bool disableFading;
  bool disableDistortion;
} LayerCreateInfo;

#ifdef __cplusplus
static_assert(sizeof(LayerCreateInfo) == 16 && offsetof(LayerCreateInfo, disableTimeWarp) == 4 &&
                  offsetof(LayerCreateInfo, alphaMode) == 8 && offsetof(LayerCreateInfo, disableFading) == 12 &&
                  offsetof(LayerCreateInfo, disableDistortion) == 13,
              "LayerCreateInfo is a 16-byte binary record");
#endif

UNITY_INTERFACE_EXPORT void UNITY_INTERFACE_API UnityPluginLoad(IUnityInterfaces* interfaces);
UNITY_INTERFACE_EXPORT void UNITY_INTERFACE_API UnityPluginUnload(void);

/* Destroys the compositor client and forgets every layer. */
UNITY_INTERFACE_EXPORT void destroyResources(void);
/* destroyResources, then a new compositor client for the current renderer. */
UNITY_INTERFACE_EXPORT void resetState(void);

/* 7 (Connect_NotConnected) without a compositor client, output untouched. */
UNITY_INTERFACE_EXPORT Quor_ErrorCode isCompositorReady(bool* outReady);
/* The layer id for this description (made on first use), or -1. */
UNITY_INTERFACE_EXPORT int32_t getLayerForCreateInfo(const LayerCreateInfo* info);
/* outSize[0] = ideal width, outSize[1] = ideal height; unknown ids write nothing. */
UNITY_INTERFACE_EXPORT void getIdealLayerDimensions(int32_t layerId, int32_t* outSize);
/* nativeTexture is an ID3D11Texture2D* (may be null). */
UNITY_INTERFACE_EXPORT void setLeftEyeTexture(int32_t layerId, void* nativeTexture);
UNITY_INTERFACE_EXPORT void setRightEyeTexture(int32_t layerId, void* nativeTexture);
UNITY_INTERFACE_EXPORT void setPoseForSubmit(int32_t layerId, const Pose* pose);
/* The pose of the last wait for the render pose (zeros before any). */
UNITY_INTERFACE_EXPORT Pose getLastPose(void);
/* Render-thread callbacks: submit takes the layer id as its event id. */
UNITY_INTERFACE_EXPORT UnityRenderingEvent getSubmitFunctionPtr(void);
UNITY_INTERFACE_EXPORT UnityRenderingEvent getWfrpFunctionPtr(void);

#ifdef __cplusplus
}
#endif

#endif
