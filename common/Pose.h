/* The 104-byte head-pose record: returned to the host, filled by the headset
 * client, copied in part into the compositor's frame records. C layout. */
#ifndef QUOR_POSE_H
#define QUOR_POSE_H

#include <stddef.h>
#include <stdint.h>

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

#ifdef __cplusplus
static_assert(sizeof(Pose) == 104, "Pose is a 104-byte binary record");
static_assert(offsetof(Pose, orientation) == 16 && offsetof(Pose, position) == 56 &&
                  offsetof(Pose, standingPosition) == 68 && offsetof(Pose, vectorD) == 92,
              "Pose field offsets are part of the host interface");
#endif

#endif
