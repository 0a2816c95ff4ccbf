// The compositor's side of the request/reply protocol: one request's bytes
// in, one reply's bytes out. Bytes that do not parse, requests it cannot
// serve and unknown types get an unsuccessful reply with a detail, never an
// exception.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "services/compositor/ClientRegistry.h"
#include "ipc/contracts/Versions.h"

namespace QuorCompositor {

class RequestHandler {
 public:
  static constexpr int32_t kProtocolVersion = Quor::kProtocolVersion;
  static constexpr size_t kAdapterReplySize = 64;

  struct Settings {
    int idealWidth = 1440;
    int idealHeight = 1600;
    int64_t forgetAfterNs = 3'000'000'000;
    std::array<uint8_t, 8> adapterLuid{};  // LowPart then HighPart, as the adapter reports it
  };

  RequestHandler(ClientRegistry& registry, Settings settings, std::function<void(const std::string&)> say)
      : registry_(registry), settings_(settings), say_(std::move(say)) {}

  std::string handle(const std::string& requestBytes, int64_t nowNs);

 private:
  ClientRegistry& registry_;
  Settings settings_;
  std::function<void(const std::string&)> say_;
};

}  // namespace QuorCompositor
