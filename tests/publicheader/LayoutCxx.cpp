// Prints the public records' layout and fails when C and C++ read the header
// differently. The exports are named here too, so a declaration that C++
// cannot take (a missing extern "C", a type only C knows) fails the build.
#include <cstdio>
#include <sstream>
#include <string>

#include "Layout.h"
#include "QuorUnityFuncs.h"

namespace {

template <typename F>
bool Declared(F*) {
  return true;
}

std::string LayoutAsCxx() {
  std::ostringstream o;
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

int main() {
  const bool all = Declared(&UnityPluginLoad) && Declared(&UnityPluginUnload) && Declared(&destroyResources) &&
                   Declared(&resetState) && Declared(&isCompositorReady) && Declared(&getLayerForCreateInfo) &&
                   Declared(&getIdealLayerDimensions) && Declared(&setLeftEyeTexture) &&
                   Declared(&setRightEyeTexture) && Declared(&setPoseForSubmit) && Declared(&getLastPose) &&
                   Declared(&getSubmitFunctionPtr) && Declared(&getWfrpFunctionPtr);
  char c[2048];
  const std::string asC(c, quor_layout_as_c(c, sizeof c));
  const std::string asCxx = LayoutAsCxx();
  std::fputs(asCxx.c_str(), stdout);
  if (!all || asC != asCxx) {
    std::fprintf(stderr, "C reads the public header as:\n%s", asC.c_str());
    return 1;
  }
  return 0;
}
