/*
 * Finds the runtime program and sends it single ZeroMQ requests; the readiness poll that both
 * platforms' process starters rely on is built from that same one-shot request.
 */
#include "tests/support/RuntimeProcess.h"

#include <zmq.h>

#include <stdexcept>
#include <thread>

#include "src/RuntimeCommon/QuorRPC.pb.h"
#include "tests/support/Portable.h"

namespace QuorHeadsetTest {

std::string RuntimeProgram() {
#if defined(_WIN32)
  const char* name = "quor-runtime.exe";
#else
  const char* name = "quor-runtime";
#endif
  // Up two levels, then into bin: a test program /b/tests/t gives /b/bin/quor-runtime.
  return (QuorTest::ThisProgram().parent_path().parent_path() / "bin" / name).string();
}

std::string RawRequest(int port, const std::string& request, int timeoutMs) {
  void* context = zmq_ctx_new();
  void* socket = zmq_socket(context, ZMQ_REQ);
  // Linger 0 discards an unsent request at close; otherwise zmq_ctx_term would block while no
  // runtime listens.
  const int linger = 0;
  zmq_setsockopt(socket, ZMQ_LINGER, &linger, sizeof linger);
  zmq_setsockopt(socket, ZMQ_RCVTIMEO, &timeoutMs, sizeof timeoutMs);
  const std::string endpoint = "tcp://127.0.0.1:" + std::to_string(port);
  std::string reply;
  if (zmq_connect(socket, endpoint.c_str()) == 0 && zmq_send(socket, request.data(), request.size(), 0) >= 0) {
    zmq_msg_t message;
    zmq_msg_init(&message);
    if (zmq_msg_recv(&message, socket, 0) >= 0) {
      reply.assign(static_cast<const char*>(zmq_msg_data(&message)), zmq_msg_size(&message));
    }
    zmq_msg_close(&message);
  }
  zmq_close(socket);
  zmq_ctx_term(context);
  return reply;
}

namespace detail {
// Polls the runtime with RUNTIMEINFO until it answers.
bool WaitUntilAnswering(int port, std::chrono::milliseconds timeout) {
  Quor::ServiceCommand command;
  command.set_op(Quor::ServiceCommand::RUNTIMEINFO);
  command.set_protocolversion(18);
  command.set_processid(1);
  const std::string request = command.SerializeAsString();
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Each attempt uses a fresh socket, since a REQ socket that got no reply may not send again. The
  // 200 ms receive time-out paces the loop, so the last attempt can end that much after the
  // deadline.
  while (std::chrono::steady_clock::now() < deadline) {
    if (!RawRequest(port, request, 200).empty()) return true;
  }
  return false;
}
}  // namespace detail

}  // namespace QuorHeadsetTest
