/* The 104-byte head-pose record: returned to the host, filled by the headset
 * client, copied in part into the compositor's frame records. It is part of
 * the host interface, so its one definition is in the public header. */
#ifndef QUOR_POSE_H
#define QUOR_POSE_H

#include "QuorUnityFuncs.h"

#endif
