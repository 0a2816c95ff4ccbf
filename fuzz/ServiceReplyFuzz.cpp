// Replies of the two services arrive from other processes: any bytes must
// parse or be refused.
#include <cstddef>
#include <cstdint>
#include <string>

#include <google/protobuf/stubs/logging.h>

#include "src/RuntimeCommon/QuorRPC.pb.h"
#include "src/RuntimeCommon/QuorRPCCompositor.pb.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A refused parse is the expected outcome here, not news.
  google::protobuf::SetLogHandler([](google::protobuf::LogLevel, const char*, int, const std::string&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Quor::ServerResponse runtimeReply;
  if (runtimeReply.ParseFromString(bytes)) (void)runtimeReply.DebugString();
  Quor::CompositorServiceReply compositorReply;
  (void)compositorReply.ParseFromString(bytes);
  return 0;
}
