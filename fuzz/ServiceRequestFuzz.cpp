// The stand-in services take requests from any process that connects: any
// run of request bytes gets a reply that parses, and never a crash. The
// requests of one input go to one service instance in order, so that the
// fuzzer reaches the states a conversation builds up (a process, then its
// layers; a registration, then its data).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include <google/protobuf/stubs/logging.h>

#include "services/compositor/ClientRegistry.h"
#include "services/compositor/RequestHandler.h"
#include "services/runtime/HeadsetSimulation.h"
#include "services/runtime/RuntimeRegions.h"
#include "services/runtime/RuntimeService.h"
#include "src/RuntimeCommon/QuorRPC.pb.h"
#include "src/RuntimeCommon/QuorRPCCompositor.pb.h"
#include "fuzz/FuzzInput.h"

namespace {

constexpr int kMaxRequests = 16;

std::string Prefix() { return "QuorFuzzRuntime" + std::to_string(getpid()); }

void Compositor(QuorFuzz::FuzzInput& input) {
  QuorCompositor::ClientRegistry registry;
  QuorCompositor::RequestHandler::Settings settings;
  // Small regions: the handler makes a real one for every new layer.
  settings.idealWidth = input.inRange<int>(-2, 64);
  settings.idealHeight = input.inRange<int>(-2, 64);
  QuorCompositor::RequestHandler handler(registry, settings, [](const std::string&) {});
  int64_t now = 1'000'000'000;
  for (int i = 0; i < kMaxRequests && !input.empty(); ++i) {
    now += input.inRange<int64_t>(0, 5'000'000'000);
    const std::string reply = handler.handle(input.text(), now);
    Quor::CompositorServiceReply parsed;
    if (!parsed.ParseFromString(reply)) __builtin_trap();
  }
}

void Runtime(QuorFuzz::FuzzInput& input) {
  QuorRuntime::RuntimeRegions regions(Prefix());
  QuorRuntime::HeadsetSimulation simulation(regions, Prefix() + "_EyeFrame");
  QuorRuntime::RuntimeService service(regions, simulation);
  for (int i = 0; i < kMaxRequests && !input.empty(); ++i) {
    const std::string reply = service.answer(input.text());
    Quor::ServerResponse parsed;
    if (!parsed.ParseFromString(reply)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Refused parses are the expected outcome here, not news.
  google::protobuf::SetLogHandler([](google::protobuf::LogLevel, const char*, int, const std::string&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuorFuzz::FuzzInput input(data, size);
  if (input.flag()) {
    Compositor(input);
  } else {
    Runtime(input);
  }
  return 0;
}
