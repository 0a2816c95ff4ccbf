/* The plug-in's public C interface: the 13 functions the host engine's
 * scripts and render thread call, and the records they exchange.
 *
 * Self-contained: it needs only the engine's own plug-in interface headers
 * (IUnityInterface.h, IUnityGraphics.h) on the include path, and compiles as
 * C99 and as C++.
 *
 * Threads: UnityPluginLoad, UnityPluginUnload, destroyResources, resetState,
 * isCompositorReady, getLayerForCreateInfo, getIdealLayerDimensions, the
 * three setters and getLastPose belong to the host's script thread; the two
 * callbacks that getSubmitFunctionPtr and getWfrpFunctionPtr hand out run on
 * its render thread (issue them with the engine's plug-in event call). The
 * host must not call a script-thread function that changes the layer table
 * (getLayerForCreateInfo, destroyResources, resetState) while one of the
 * render-thread callbacks runs. */
#ifndef QUOR_UNITY_FUNCS_H
#define QUOR_UNITY_FUNCS_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "IUnityGraphics.h"
#include "IUnityInterface.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes, in groups of thousands: 0 success, 1-8 connection, 100-130
 * use of the interface, 1000 data, 2000 hardware, 3000 service, 8000
 * compositor, 9000 anything else. */
typedef enum Quor_ErrorCode {
  Quor_ErrorCode_None = 0,
  Quor_ErrorCode_Connection_General = 1,
  Quor_ErrorCode_Connect_ServerUnreachable = 2,
  Quor_ErrorCode_Connect_RegisterFailed = 3,
  Quor_ErrorCode_Connect_RuntimeVersionTooOld = 4,
  Quor_ErrorCode_Connect_HeartbeatNoReply = 5,
  Quor_ErrorCode_Connect_ClientVersionTooOld = 6,
  Quor_ErrorCode_Connect_NotConnected = 7,
  Quor_ErrorCode_Connect_DeregisterFailed = 8,
  Quor_ErrorCode_API_General = 100,
  Quor_ErrorCode_API_InitNotCalled = 101,
  Quor_ErrorCode_API_InitAlreadyCalled = 102,
  Quor_ErrorCode_API_InvalidArgument = 103,
  Quor_ErrorCode_API_NotRegistered = 104,
  Quor_ErrorCode_API_NullInPointer = 110,
  Quor_ErrorCode_API_InvalidEnumValue = 111,
  Quor_ErrorCode_API_NullOutPointersOnly = 120,
  Quor_ErrorCode_API_OverlappingOutPointers = 121,
  Quor_ErrorCode_API_CompositorNotSwapped = 122,
  Quor_ErrorCode_API_Timeout = 130,
  Quor_ErrorCode_Data_General = 1000,
  Quor_ErrorCode_Data_RegisteredWrongVersion = 1001,
  Quor_ErrorCode_Data_UnreadableNotFound = 1002,
  Quor_ErrorCode_Data_NoUpdate = 1003,
  Quor_ErrorCode_Data_Uncalibrated = 1004,
  Quor_ErrorCode_Data_MissingIPCData = 1005,
  Quor_ErrorCode_Hardware_General = 2000,
  Quor_ErrorCode_Hardware_CoreFault = 2001,
  Quor_ErrorCode_Hardware_CameraFault = 2002,
  Quor_ErrorCode_Hardware_IMUFault = 2003,
  Quor_ErrorCode_Hardware_ScreenFault = 2004,
  Quor_ErrorCode_Hardware_SecurityFault = 2005,
  Quor_ErrorCode_Hardware_Disconnected = 2006,
  Quor_ErrorCode_Hardware_WrongFirmwareVersion = 2007,
  Quor_ErrorCode_Server_General = 3000,
  Quor_ErrorCode_Server_HardwareInterfaceInvalid = 3001,
  Quor_ErrorCode_Server_HeartbeatNotRegistered = 3002,
  Quor_ErrorCode_Server_DataCreationError = 3003,
  Quor_ErrorCode_Server_ModuleError_ET = 3004,
  Quor_ErrorCode_Code_NotImplementedYet = 4000,
  Quor_ErrorCode_Code_FunctionDeprecated = 4001,
  Quor_ErrorCode_Position_NoObjectsInView = 5000,
  Quor_ErrorCode_Position_NoDlibRegressor = 5001,
  Quor_ErrorCode_Position_NoCascadeClassifier = 5002,
  Quor_ErrorCode_Position_NoModel = 5003,
  Quor_ErrorCode_Position_NoImages = 5004,
  Quor_ErrorCode_Position_InvalidFile = 5005,
  Quor_ErrorCode_Position_NoCamParaSet = 5006,
  Quor_ErrorCode_Position_CantUpdateOptical = 5007,
  Quor_ErrorCode_Position_ObjectNotTracked = 5008,
  Quor_ErrorCode_Position_NoCameraFound = 5009,
  Quor_ErrorCode_Eye_Left_NoDlibRegressor = 6000,
  Quor_ErrorCode_Eye_Right_NoDlibRegressor = 6001,
  Quor_ErrorCode_Eye_CalibrationFailed = 6002,
  Quor_ErrorCode_Eye_LoadCalibrationFailed = 6003,
  Quor_ErrorCode_User_General = 7000,
  Quor_ErrorCode_User_ErrorLoadingProfile = 7001,
  Quor_ErrorCode_Compositor_UnableToCreateDeviceAndContext = 8000,
  Quor_ErrorCode_Compositor_UnableToUseTexture = 8001,
  Quor_ErrorCode_Compositor_DeviceMismatch = 8002,
  Quor_ErrorCode_Compositor_IncompatibleCompositorVersion = 8003,
  Quor_ErrorCode_Compositor_UnableToFindRuntime = 8004,
  Quor_ErrorCode_Compositor_DisconnectedFromRuntime = 8006,
  Quor_ErrorCode_Compositor_ErrorCreatingTexturesOnDevice = 8008,
  Quor_ErrorCode_Compositor_NoEyeSpecifiedForSubmit = 8009,
  Quor_ErrorCode_UnknownError = 9000,
} Quor_ErrorCode;

/* A head pose, 104 bytes: what getLastPose returns and what setPoseForSubmit
 * takes. frameId 0 means no pose was received yet. */
typedef struct Pose {
  uint64_t frameId;            /* the pose record's pose identifier */
  uint64_t timestamp;          /* the pose record's pose timestamp */
  float orientation[4];        /* quaternion x, y, z, w */
  float vectorA[3];
  float vectorB[3];
  float position[3];
  float standingPosition[3];   /* not sent to the compositor */
  float vectorC[3];
  float vectorD[3];
} Pose;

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

#if defined(__cplusplus)
#define QUOR_STATIC_ASSERT(condition, text) static_assert(condition, text)
#else
#define QUOR_STATIC_ASSERT(condition, text) _Static_assert(condition, text)
#endif
QUOR_STATIC_ASSERT(sizeof(Quor_ErrorCode) == 4, "Quor_ErrorCode is a 32-bit value");
QUOR_STATIC_ASSERT(sizeof(Pose) == 104 && offsetof(Pose, orientation) == 16 && offsetof(Pose, position) == 56 &&
                       offsetof(Pose, standingPosition) == 68 && offsetof(Pose, vectorD) == 92,
                   "Pose is a 104-byte binary record");
QUOR_STATIC_ASSERT(sizeof(LayerCreateInfo) == 16 && offsetof(LayerCreateInfo, disableTimeWarp) == 4 &&
                       offsetof(LayerCreateInfo, alphaMode) == 8 && offsetof(LayerCreateInfo, disableFading) == 12 &&
                       offsetof(LayerCreateInfo, disableDistortion) == 13,
                   "LayerCreateInfo is a 16-byte binary record");
#undef QUOR_STATIC_ASSERT

UNITY_INTERFACE_EXPORT void UNITY_INTERFACE_API UnityPluginLoad(IUnityInterfaces* interfaces);
UNITY_INTERFACE_EXPORT void UNITY_INTERFACE_API UnityPluginUnload(void);

/* Destroys the compositor client and forgets every layer: layer ids must be
 * asked for again. */
UNITY_INTERFACE_EXPORT void destroyResources(void);
/* destroyResources, then a new compositor client for the current renderer. */
UNITY_INTERFACE_EXPORT void resetState(void);

/* 7 (Connect_NotConnected) without a compositor client (before
 * UnityPluginLoad, with a renderer other than Direct3D 11, after
 * destroyResources), output untouched; otherwise 0 with *outReady telling
 * whether frames reach the compositor now. */
UNITY_INTERFACE_EXPORT Quor_ErrorCode isCompositorReady(bool* outReady);
/* The layer id for this description (made on first use, then the same id),
 * or -1 when no layer can be made (no client, the compositor away). Ids
 * become unknown after the Initialize and Shutdown device events,
 * destroyResources, resetState and UnityPluginUnload: ask again. */
UNITY_INTERFACE_EXPORT int32_t getLayerForCreateInfo(const LayerCreateInfo* info);
/* outSize[0] = ideal width, outSize[1] = ideal height; unknown ids write nothing. */
UNITY_INTERFACE_EXPORT void getIdealLayerDimensions(int32_t layerId, int32_t* outSize);
/* nativeTexture is an ID3D11Texture2D* (may be null); the host keeps owning it. */
UNITY_INTERFACE_EXPORT void setLeftEyeTexture(int32_t layerId, void* nativeTexture);
UNITY_INTERFACE_EXPORT void setRightEyeTexture(int32_t layerId, void* nativeTexture);
/* The pose the layer's next frame was rendered with (copied). */
UNITY_INTERFACE_EXPORT void setPoseForSubmit(int32_t layerId, const Pose* pose);
/* The pose of the last wait for the render pose (zeros before any). */
UNITY_INTERFACE_EXPORT Pose getLastPose(void);
/* Render-thread callbacks: submit takes the layer id as its event id; the
 * wait (any event id) paces the host on the compositor's frame signal and
 * fetches the pose that getLastPose then returns. */
UNITY_INTERFACE_EXPORT UnityRenderingEvent getSubmitFunctionPtr(void);
UNITY_INTERFACE_EXPORT UnityRenderingEvent getWfrpFunctionPtr(void);

#ifdef __cplusplus
}
#endif

#endif
