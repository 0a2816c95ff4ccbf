// What quor-runtime answers: one ServiceCommand in, one ServerResponse out.
// Keeps the clients' registrations and keep-alives by process id, the
// calibration, LED, recording and playback states, and drives the headset
// simulation. Called from the server thread only.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "common/errors/Enums.h"
#include "common/errors/ErrorCode.h"
#include "services/runtime/HeadsetSimulation.h"
#include "services/runtime/RuntimeRegions.h"
#include "src/RuntimeCommon/QuorRPC.pb.h"

namespace QuorRuntime {

class RuntimeService {
 public:
  // Forget a process that sent nothing for this long.
  static constexpr int64_t kClientTimeoutMs = 3000;

  RuntimeService(RuntimeRegions& regions, HeadsetSimulation& simulation);

  // Answers the request bytes; malformed input gets an error reply.
  std::string answer(const std::string& request);
  void handle(const Quor::ServiceCommand& command, Quor::ServerResponse& reply);

  // Drops the clients whose last message is older than kClientTimeoutMs.
  void forgetSilentClients();
  size_t clientCount() const noexcept { return clients_.size(); }

 private:
  struct Client {
    int64_t lastSeenMs = 0;
    std::set<Quor::DataType> registrations;
  };
  struct Calibration {
    bool running = false;
    float elapsed = 0;  // seconds of ticks received
  };

  static void Fail(Quor::ServerResponse& reply, QuorPublic::ErrorCode code);
  void requestData(const Quor::ServiceCommand& command, Client& client, Quor::ServerResponse& reply);
  void tickCalibration(const Quor::ServiceCommand& command, Quor::ServerResponse& reply);
  void endCalibration(bool completed);
  bool videoType(const Quor::ServiceCommand& command, Quor::ServerResponse& reply, int& type);

  RuntimeRegions& regions_;
  HeadsetSimulation& simulation_;
  std::map<uint64_t, Client> clients_;
  Calibration calibration_;
  bool eyeLedsOn_ = true;
  float ledLeft_ = 0.6f, ledRight_ = 0.6f;
  int profile_ = 0;
  int recording_[2] = {0, 0};  // RecordingState by VideoType
  int playing_[2] = {0, 0};    // PlayingState by VideoType
  std::string playFile_[2];
};

}  // namespace QuorRuntime
