#include "ipc/ZmqContext.h"

#include <zmq.h>

#include "common/errors/ThrowStream.h"
#include "ipc/ZmqResult.h"

namespace Quor {

namespace {
void* CreateContext() {
  void* context = zmq_init(1);
  ZmqResult result = ZmqResult::OfHandle(context);
  if (result.failed()) (ThrowStream("zmq_init failed: ") << result.text()).raise();
  return context;
}
}  // namespace

void* ZmqContext::get() {
  // A throwing initialiser leaves the static uninitialised, so a later call
  // retries. Deliberately leaked (see the header).
  static void* const context = CreateContext();
  return context;
}

}  // namespace Quor
