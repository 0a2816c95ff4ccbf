/*
 * Formats the sizes and field offsets of Pose and LayerCreateInfo, the sizes of bool and
 * Quor_ErrorCode and three error values as a C compiler computes them. The caller compares the
 * text byte for byte with what LayoutAsCxx builds, so names, order and the final newline have to
 * stay the same on both sides.
 */
#include "Layout.h"

#include <stdio.h>

#include "QuorUnityFuncs.h"

/* Written out field by field (no macro shared with the C++ side), so that a
 * difference between the two compilers' readings of the header shows. */
size_t quor_layout_as_c(char* out, size_t size) {
  /* Values pair with conversions by position, so a new field needs its name and its argument at
     the same place in both lists. The casts make each size_t match %u, which a variadic call does
     not convert by itself. */
  int n = snprintf(out, size,
                   "Pose.size %u\nPose.frameId %u\nPose.timestamp %u\nPose.orientation %u\nPose.vectorA %u\n"
                   "Pose.vectorB %u\nPose.position %u\nPose.standingPosition %u\nPose.vectorC %u\nPose.vectorD %u\n"
                   "LayerCreateInfo.size %u\nLayerCreateInfo.type %u\nLayerCreateInfo.disableTimeWarp %u\n"
                   "LayerCreateInfo.alphaMode %u\nLayerCreateInfo.disableFading %u\n"
                   "LayerCreateInfo.disableDistortion %u\nbool.size %u\nQuor_ErrorCode.size %u\n"
                   "Quor_ErrorCode_Connect_NotConnected %d\nQuor_ErrorCode_API_InvalidArgument %d\n"
                   "Quor_ErrorCode_UnknownError %d\n",
                   (unsigned)sizeof(Pose), (unsigned)offsetof(Pose, frameId), (unsigned)offsetof(Pose, timestamp),
                   (unsigned)offsetof(Pose, orientation), (unsigned)offsetof(Pose, vectorA),
                   (unsigned)offsetof(Pose, vectorB), (unsigned)offsetof(Pose, position),
                   (unsigned)offsetof(Pose, standingPosition), (unsigned)offsetof(Pose, vectorC),
                   (unsigned)offsetof(Pose, vectorD), (unsigned)sizeof(LayerCreateInfo),
                   (unsigned)offsetof(LayerCreateInfo, type), (unsigned)offsetof(LayerCreateInfo, disableTimeWarp),
                   (unsigned)offsetof(LayerCreateInfo, alphaMode), (unsigned)offsetof(LayerCreateInfo, disableFading),
                   (unsigned)offsetof(LayerCreateInfo, disableDistortion), (unsigned)sizeof(bool),
                   (unsigned)sizeof(Quor_ErrorCode), (int)Quor_ErrorCode_Connect_NotConnected,
                   (int)Quor_ErrorCode_API_InvalidArgument, (int)Quor_ErrorCode_UnknownError);
  /* snprintf returns the length the whole text needs, even if it was cut off to fit size. A
     negative result becomes 0 instead of wrapping to a huge size_t. */
  return n < 0 ? 0 : (size_t)n;
}
