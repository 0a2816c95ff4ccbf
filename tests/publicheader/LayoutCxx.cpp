// Prints the public records' layout and fails when C and C++ read the header
// differently. The exports' signatures are checked here too, so a
// declaration that C++ reads otherwise fails the build.
#include <cstdio>
#include <sstream>
#include <string>
#include <type_traits>

#include "Layout.h"
#include "QuorUnityFuncs.h"

namespace {

// Each export with the C signature a host binds to; decltype names the
// function without using it, so nothing needs the library at link time.
static_assert(std::is_same_v<decltype(&UnityPluginLoad), void(UNITY_INTERFACE_API*)(IUnityInterfaces*)>);
// UNITY_INTERFACE_API is part of the function type where the platform has several calling
// conventions, so the two Unity entry points carry it and the exports below do not.
static_assert(std::is_same_v<decltype(&UnityPluginUnload), void(UNITY_INTERFACE_API*)()>);
static_assert(std::is_same_v<decltype(&destroyResources), void (*)()>);
static_assert(std::is_same_v<decltype(&resetState), void (*)()>);
static_assert(std::is_same_v<decltype(&isCompositorReady), Quor_ErrorCode (*)(bool*)>);
// The record crosses by address, so caller and library must agree on each offset that main
// compares.
static_assert(std::is_same_v<decltype(&getLayerForCreateInfo), int32_t (*)(const LayerCreateInfo*)>);
static_assert(std::is_same_v<decltype(&getIdealLayerDimensions), void (*)(int32_t, int32_t*)>);
static_assert(std::is_same_v<decltype(&setLeftEyeTexture), void (*)(int32_t, void*)>);
static_assert(std::is_same_v<decltype(&setRightEyeTexture), void (*)(int32_t, void*)>);
static_assert(std::is_same_v<decltype(&setPoseForSubmit), void (*)(int32_t, const Pose*)>);
// Pose is returned by value here, which makes its size part of the call itself and not just of the
// data.
static_assert(std::is_same_v<decltype(&getLastPose), Pose (*)()>);
static_assert(std::is_same_v<decltype(&getSubmitFunctionPtr), UnityRenderingEvent (*)()>);
static_assert(std::is_same_v<decltype(&getWfrpFunctionPtr), UnityRenderingEvent (*)()>);

std::string LayoutAsCxx() {
  std::ostringstream o;
  // Each literal after the first starts with the newline that ends the previous line, so the last
  // value needs a newline of its own to match the C text.
  o << "Pose.size " << sizeof(Pose) << "\nPose.frameId " << offsetof(Pose, frameId) << "\nPose.timestamp "
    << offsetof(Pose, timestamp) << "\nPose.orientation " << offsetof(Pose, orientation) << "\nPose.vectorA "
    << offsetof(Pose, vectorA) << "\nPose.vectorB " << offsetof(Pose, vectorB) << "\nPose.position "
    << offsetof(Pose, position) << "\nPose.standingPosition " << offsetof(Pose, standingPosition)
    << "\nPose.vectorC " << offsetof(Pose, vectorC) << "\nPose.vectorD " << offsetof(Pose, vectorD)
    << "\nLayerCreateInfo.size " << sizeof(LayerCreateInfo) << "\nLayerCreateInfo.type "
    << offsetof(LayerCreateInfo, type) << "\nLayerCreateInfo.disableTimeWarp "
    << offsetof(LayerCreateInfo, disableTimeWarp) << "\nLayerCreateInfo.alphaMode "
    << offsetof(LayerCreateInfo, alphaMode) << "\nLayerCreateInfo.disableFading "
    << offsetof(LayerCreateInfo, disableFading) << "\nLayerCreateInfo.disableDistortion "
    << offsetof(LayerCreateInfo, disableDistortion) << "\nbool.size " << sizeof(bool) << "\nQuor_ErrorCode.size "
    << sizeof(Quor_ErrorCode) << "\nQuor_ErrorCode_Connect_NotConnected "
    << static_cast<int>(Quor_ErrorCode_Connect_NotConnected) << "\nQuor_ErrorCode_API_InvalidArgument "
    << static_cast<int>(Quor_ErrorCode_API_InvalidArgument) << "\nQuor_ErrorCode_UnknownError "
    << static_cast<int>(Quor_ErrorCode_UnknownError) << "\n";
  return o.str();
}

}  // namespace

// The exit code is the test result: 0 when both texts agree, 1 when any name, offset, size or
// error value differs.
int main() {
  // The length returned by quor_layout_as_c is used unchecked as the string's length, so this
  // buffer must stay larger than the text; its 21 short lines fit well within 2048 bytes.
  char c[2048];
  const std::string asC(c, quor_layout_as_c(c, sizeof c));
  const std::string asCxx = LayoutAsCxx();
  // Printed before the comparison, so the C++ layout is on stdout even when the test fails and can
  // be set beside the C one on stderr.
  std::fputs(asCxx.c_str(), stdout);
  if (asC != asCxx) {
    std::fprintf(stderr, "C reads the public header as:\n%s", asC.c_str());
    return 1;
  }
  return 0;
}
