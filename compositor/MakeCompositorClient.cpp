#include "compositor/ICompositorClient.h"
#include "compositor/QuorCompositorClient.h"

namespace Quor {

std::unique_ptr<ICompositorClient> MakeCompositorClient() { return QuorCompositorClient::make(); }

}  // namespace Quor
