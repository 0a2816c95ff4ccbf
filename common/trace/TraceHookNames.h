// The names of the trace hooks, shared by the module (which forwards each
// hook to the tracing library's export of the same name) and by the tracing
// library (which exports them). The names are the contract with any tracing
// library, so they never change.
#pragma once

// Hooks that the module calls without arguments: they pass (0, 0).
#define QUOR_TRACE_PLAIN_HOOKS(X)   \
  X(logInitialise)                  \
  X(logCheckSoftwareVersions)       \
  X(logGetSoftwareVersions)         \
  X(logIsHardwareConnected)         \
  X(logIsHardwareReady)             \
  X(logIsMotionReady)               \
  X(logIsEyeTrackingEnabled)        \
  X(logIsEyeTrackingCalibrated)     \
  X(logIsEyeTrackingReady)          \
  X(logIsPositionReady)             \
  X(logGetHmdPose)                  \
  X(logCheckEyesClosed)             \
  X(logCheckEyesTracked)            \
  X(logGetEyeToHeadMatrices)        \
  X(logGetEyeToHeadMatrices_End)    \
  X(logGetGazeConvergence)          \
  X(logGetGazeConvergence_End)      \
  X(logGetGazeVector)               \
  X(logGetGazeVector_End)           \
  X(logGetGazeVectors)              \
  X(logGetGazeVectors_End)          \
  X(logGetIOD)                      \
  X(logGetIOD_End)                  \
  X(logGetPoseByIndex)              \
  X(logGetPoseByIndex_End)          \
  X(logGetProjectionMatricesLH)     \
  X(logGetProjectionMatricesLH_End) \
  X(logGetProjectionMatricesRH)     \
  X(logGetProjectionMatricesRH_End) \
  X(logGetRawProjectionValues)      \
  X(logGetRawProjectionValues_End)  \
  X(logTareOrientationSensor)       \
  X(logTarePositionSensors)         \
  X(logTurnOnPositionTrackingLEDs)  \
  X(logTurnOffPositionTrackingLEDs) \
  X(logEnsureEyeTrackingCalibration) \
  X(logIsEyeTrackingCalibrating)    \
  X(logClientFrameIncrement)        \
  X(logInternalSubmit)              \
  X(logClientSubmit)                \
  X(logWaitForRenderPose_Start)

// Every hook: the plain ones and the end of the render-pose wait, which
// passes the wait's result code and the time spent waiting.
#define QUOR_TRACE_HOOKS(X) \
  QUOR_TRACE_PLAIN_HOOKS(X) \
  X(logWaitForRenderPose_End)
