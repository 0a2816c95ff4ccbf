/* The error codes of the public interface as one list, which serves
 * QuorPublic::ErrorCode and its printer. The C enum of the same values is
 * written out in the public header, for hosts that have only that file;
 * ErrorCode.cpp checks every entry of this list against it. */
#ifndef QUOR_ERRORCODE_H
#define QUOR_ERRORCODE_H

/* Each entry is handed to whatever macro the user passes as X: X(API_Timeout, 130) becomes the
   enumerator API_Timeout = 130 in ErrorCode.h, and in ErrorCode.cpp both a case returning
   "QuorPublic::ErrorCode::API_Timeout" and a static_assert on Quor_ErrorCode_API_Timeout. A new
   entry therefore needs its C enumerator with the same value, or ErrorCode.cpp stops compiling.
   The check runs from this list only, so an enumerator added to the C enum alone goes unnoticed
   and prints as a number, as the gap value 8005 does. Values must be unique, since two equal ones
   would give the printer's switch duplicate case labels. Every line but the last needs its
   trailing backslash. */
#define QUOR_ERROR_CODES(X)                                  \
  X(None, 0)                                                 \
  X(Connection_General, 1)                                   \
  X(Connect_ServerUnreachable, 2)                            \
  X(Connect_RegisterFailed, 3)                               \
  X(Connect_RuntimeVersionTooOld, 4)                         \
  X(Connect_HeartbeatNoReply, 5)                             \
  X(Connect_ClientVersionTooOld, 6)                          \
  X(Connect_NotConnected, 7)                                 \
  X(Connect_DeregisterFailed, 8)                             \
  X(API_General, 100)                                        \
  X(API_InitNotCalled, 101)                                  \
  X(API_InitAlreadyCalled, 102)                              \
  X(API_InvalidArgument, 103)                                \
  X(API_NotRegistered, 104)                                  \
  X(API_NullInPointer, 110)                                  \
  X(API_InvalidEnumValue, 111)                               \
  X(API_NullOutPointersOnly, 120)                            \
  X(API_OverlappingOutPointers, 121)                         \
  X(API_CompositorNotSwapped, 122)                           \
  X(API_Timeout, 130)                                        \
  X(Data_General, 1000)                                      \
  X(Data_RegisteredWrongVersion, 1001)                       \
  X(Data_UnreadableNotFound, 1002)                           \
  X(Data_NoUpdate, 1003)                                     \
  X(Data_Uncalibrated, 1004)                                 \
  X(Data_MissingIPCData, 1005)                               \
  X(Hardware_General, 2000)                                  \
  X(Hardware_CoreFault, 2001)                                \
  X(Hardware_CameraFault, 2002)                              \
  X(Hardware_IMUFault, 2003)                                 \
  X(Hardware_ScreenFault, 2004)                              \
  X(Hardware_SecurityFault, 2005)                            \
  X(Hardware_Disconnected, 2006)                             \
  X(Hardware_WrongFirmwareVersion, 2007)                     \
  X(Server_General, 3000)                                    \
  X(Server_HardwareInterfaceInvalid, 3001)                   \
  X(Server_HeartbeatNotRegistered, 3002)                     \
  X(Server_DataCreationError, 3003)                          \
  X(Server_ModuleError_ET, 3004)                             \
  X(Code_NotImplementedYet, 4000)                            \
  X(Code_FunctionDeprecated, 4001)                           \
  X(Position_NoObjectsInView, 5000)                          \
  X(Position_NoDlibRegressor, 5001)                          \
  X(Position_NoCascadeClassifier, 5002)                      \
  X(Position_NoModel, 5003)                                  \
  X(Position_NoImages, 5004)                                 \
  X(Position_InvalidFile, 5005)                              \
  X(Position_NoCamParaSet, 5006)                             \
  X(Position_CantUpdateOptical, 5007)                        \
  X(Position_ObjectNotTracked, 5008)                         \
  X(Position_NoCameraFound, 5009)                            \
  X(Eye_Left_NoDlibRegressor, 6000)                          \
  X(Eye_Right_NoDlibRegressor, 6001)                         \
  X(Eye_CalibrationFailed, 6002)                             \
  X(Eye_LoadCalibrationFailed, 6003)                         \
  X(User_General, 7000)                                      \
  X(User_ErrorLoadingProfile, 7001)                          \
  X(Compositor_UnableToCreateDeviceAndContext, 8000)         \
  X(Compositor_UnableToUseTexture, 8001)                     \
  X(Compositor_DeviceMismatch, 8002)                         \
  X(Compositor_IncompatibleCompositorVersion, 8003)          \
  X(Compositor_UnableToFindRuntime, 8004)                    \
  X(Compositor_DisconnectedFromRuntime, 8006)                \
  X(Compositor_ErrorCreatingTexturesOnDevice, 8008)          \
  X(Compositor_NoEyeSpecifiedForSubmit, 8009)                \
  X(UnknownError, 9000)

#include "QuorUnityFuncs.h"

#endif
