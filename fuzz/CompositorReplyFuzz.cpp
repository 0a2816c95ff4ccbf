// The compositor client acting on what the compositor answers: the replies
// to its process registration, adapter query, heartbeat and layer
// announcements come changed as the input says (raw bytes; a reply of
// another type; success, detail, GUID, adapter id or region name missing,
// cut short or replaced; ideal sizes of any value in the region). Each call
// must end in its result or its documented exception, never in a crash or
// in a layer of an impossible size.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include <google/protobuf/stubs/logging.h>

#include "fuzz/CompositorHarness.h"
#include "fuzz/FuzzInput.h"

namespace {

using QuorFuzz::CompositorHarness;
using QuorFuzz::FuzzInput;

constexpr int kMaxChanges = 6;
constexpr int kMaxCalls = 4;
constexpr int32_t kLayerTypes[] = {-65536, 0, 65536, 131072, 196608, 262144, 7};

void Call(CompositorHarness& harness, FuzzInput& input) {
  Quor::QuorCompositorClient& client = harness.client();
  switch (input.byte() % 4) {
    case 0: client.InitiateConnection(); break;
    case 1: { Quor::AdapterId id{}; client.refreshAdapterId(input.flag() ? &id : nullptr); break; }
    case 2: {
      Quor::CompositorLayerCreateInfo settings;
      settings.clientType = kLayerTypes[input.byte() % std::size(kLayerTypes)];
      settings.disableBlending = input.flag();
      Quor::LayerResult result;
      if (client.CreateLayer(settings, &result) == QuorPublic::ErrorCode::None) {
        if (result.idealWidth < 1 || result.idealHeight < 1) __builtin_trap();
        harness.noteLayerMade();
      }
      break;
    }
    default: {
      Quor::CompositorClientRequest request;
      request.set_messagetype(static_cast<Quor::MessageType>(input.byte() % 6));
      try {
        (void)client.sendRequest(request, 50);
      } catch (const std::runtime_error&) {
        // A refused reply is reported this way.
      }
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  google::protobuf::SetLogHandler([](google::protobuf::LogLevel, const char*, int, const std::string&) {});
  CompositorHarness::instance();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CompositorHarness& harness = CompositorHarness::instance();
  FuzzInput input(data, size);
  harness.peer().setIdealSize(input.integer<int32_t>(), input.integer<int32_t>());
  harness.queueChanges(input, input.byte() % (kMaxChanges + 1));
  for (int i = 0; i < kMaxCalls && !input.empty(); ++i) Call(harness, input);
  harness.clearChanges();
  harness.peer().setIdealSize(64, 48);
  return 0;
}
