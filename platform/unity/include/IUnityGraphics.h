/* The host engine's graphics interface, as far as this plug-in uses it. */
#ifndef QUOR_IUNITYGRAPHICS_H
#define QUOR_IUNITYGRAPHICS_H

#include "IUnityInterface.h"

typedef enum UnityGfxRenderer {
  kUnityGfxRendererD3D11 = 2,
  kUnityGfxRendererNull = 4,
  kUnityGfxRendererOpenGLCore = 17,
  /* Engines send values this header does not list: keep them representable. */
  kUnityGfxRendererRange_ = 0x7FFFFFFF,
} UnityGfxRenderer;

typedef enum UnityGfxDeviceEventType {
  kUnityGfxDeviceEventInitialize = 0,
  kUnityGfxDeviceEventShutdown = 1,
  kUnityGfxDeviceEventBeforeReset = 2,
  kUnityGfxDeviceEventAfterReset = 3,
  kUnityGfxDeviceEventTypeRange_ = 0x7FFFFFFF,
} UnityGfxDeviceEventType;

typedef void(UNITY_INTERFACE_API* IUnityGraphicsDeviceEventCallback)(UnityGfxDeviceEventType eventType);

/* Members in their interface order; the order is part of the binary contract. */
typedef struct IUnityGraphics {
  UnityGfxRenderer(UNITY_INTERFACE_API* GetRenderer)(void);
  void(UNITY_INTERFACE_API* RegisterDeviceEventCallback)(IUnityGraphicsDeviceEventCallback callback);
  void(UNITY_INTERFACE_API* UnregisterDeviceEventCallback)(IUnityGraphicsDeviceEventCallback callback);
} IUnityGraphics;

#define QUOR_IUNITYGRAPHICS_GUID_HIGH 0x7CBA0A9CA4DDB544ULL
#define QUOR_IUNITYGRAPHICS_GUID_LOW 0x8C5AD4926EB17B11ULL

#ifdef __cplusplus
inline constexpr UnityInterfaceGUID kUnityGraphicsGUID{QUOR_IUNITYGRAPHICS_GUID_HIGH, QUOR_IUNITYGRAPHICS_GUID_LOW};
#endif

/* The render-thread callback type: one event id, no result. */
typedef void(UNITY_INTERFACE_API* UnityRenderingEvent)(int eventId);

#endif
