// Trace hooks: named events forwarded to the optional tracing library (see
// TraceModule). Any thread may call them, the render thread included; with
// tracing off (the default) a hook returns after one check of the module
// singleton. They never throw, except logWaitForRenderPose_End for a result
// code it does not know.
#pragma once

#include <cstdint>

namespace Quor {

// Connecting a headset client and its version queries.
void logInitialise();
void logCheckSoftwareVersions();
void logGetSoftwareVersions();

// Headset state queries.
void logIsHardwareConnected();
void logIsHardwareReady();
void logIsMotionReady();
void logIsEyeTrackingEnabled();
void logIsEyeTrackingCalibrated();
void logIsEyeTrackingReady();
void logIsPositionReady();
void logGetHmdPose();
void logCheckEyesClosed();
void logCheckEyesTracked();

// Headset operations bracketed by a start and an end hook.
void logGetEyeToHeadMatrices();
void logGetEyeToHeadMatrices_End();
void logGetGazeConvergence();
void logGetGazeConvergence_End();
void logGetGazeVector();
void logGetGazeVector_End();
void logGetGazeVectors();
void logGetGazeVectors_End();
void logGetIOD();
void logGetIOD_End();
void logGetPoseByIndex();
void logGetPoseByIndex_End();
void logGetProjectionMatricesLH();
void logGetProjectionMatricesLH_End();
void logGetProjectionMatricesRH();
void logGetProjectionMatricesRH_End();
void logGetRawProjectionValues();
void logGetRawProjectionValues_End();

// Headset commands.
void logTareOrientationSensor();
void logTarePositionSensors();
void logTurnOnPositionTrackingLEDs();
void logTurnOffPositionTrackingLEDs();
void logEnsureEyeTrackingCalibration();
void logIsEyeTrackingCalibrating();

// Frame submission and the wait for the render pose.
void logClientFrameIncrement();
void logInternalSubmit();
void logClientSubmit();
void logWaitForRenderPose_Start();

// `result` is the wait's result code, 0 (no wait) to 4; any other value
// throws "Invalid wait result: " + the value. `elapsedNs` is the time spent
// waiting, in steady-clock nanoseconds.
void logWaitForRenderPose_End(int result, int64_t elapsedNs);

}  // namespace Quor
