/*
 * Answers protobuf commands on a loopback ZeroMQ REP socket from a thread of its own, and creates
 * zero-filled named shared memory whose names those answers can carry. The constructor sets up
 * both sockets before it starts the thread; from then until the destructor has joined it, only
 * serve() and countEvents() use them. Tests share with that thread only running_ and the state
 * under mutex_: the script, the addresses, the received commands and the handshake count.
 */
#include "tests/headset/ScriptedRuntime.h"

#include <zmq.h>

#include <cstring>
#include <stdexcept>

#include "common/platform/RandomUuid.h"
#include "common/platform/ThreadName.h"
#include "ipc/StorageSize.h"

namespace QuorHeadsetTest {

TestRegion::TestRegion(Quor::DataType type, size_t size)
    : name_("QuorHeadsetTest-" + std::to_string(GetCurrentProcessId()) + "-" + Quor::RandomUuidString()),
      size_(size ? size : static_cast<size_t>(Quor::GetStorageSize(type, 18))) {
  // The paging file backs the mapping. The high half of the size is passed as 0, so a region must
  // stay below 4 GiB.
  mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(size_), name_.c_str());
  if (!mapping_) throw std::runtime_error("CreateFileMappingA failed");
  view_ = static_cast<std::byte*>(MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, size_));
  if (!view_) throw std::runtime_error("MapViewOfFile failed");
  std::memset(view_, 0, size_);
}

TestRegion::~TestRegion() {
  if (view_) UnmapViewOfFile(view_);
  if (mapping_) CloseHandle(mapping_);
}

ScriptedRuntime::ScriptedRuntime() {
  context_ = zmq_ctx_new();
  socket_ = zmq_socket(context_, ZMQ_REP);
  const int linger = 0;
  zmq_setsockopt(socket_, ZMQ_LINGER, &linger, sizeof linger);
  // A port of the system's choosing: one picked first could be taken meanwhile.
  if (zmq_bind(socket_, "tcp://127.0.0.1:*") != 0) throw std::runtime_error("ScriptedRuntime: bind failed");
  char endpoint[256];
  size_t length = sizeof endpoint;
  zmq_getsockopt(socket_, ZMQ_LAST_ENDPOINT, endpoint, &length);
  const std::string text(endpoint);
  port_ = std::stoi(text.substr(text.rfind(':') + 1));
  const std::string events = "inproc://scripted-runtime-events-" + std::to_string(port_);
  // Monitoring starts before port() can be called, so the handshake of a client that got its port
  // there is not missed.
  if (zmq_socket_monitor(socket_, events.c_str(), ZMQ_EVENT_HANDSHAKE_SUCCEEDED) != 0) {
    throw std::runtime_error("ScriptedRuntime: monitor failed");
  }
  monitor_ = zmq_socket(context_, ZMQ_PAIR);
  zmq_setsockopt(monitor_, ZMQ_LINGER, &linger, sizeof linger);
  if (zmq_connect(monitor_, events.c_str()) != 0) throw std::runtime_error("ScriptedRuntime: monitor connect failed");
  thread_ = std::thread(&ScriptedRuntime::serve, this);
}

ScriptedRuntime::~ScriptedRuntime() {
  running_ = false;
  // An idle serve() notices the flag within one 20 ms poll. The join must come before the closes,
  // since two threads may not use a ZeroMQ socket at once, and zmq_ctx_term blocks until the
  // sockets are closed.
  thread_.join();
  zmq_socket_monitor(socket_, nullptr, 0);
  zmq_close(monitor_);
  zmq_close(socket_);
  zmq_ctx_term(context_);
}

bool ScriptedRuntime::waitForConnection(std::chrono::milliseconds limit) { return waitForConnections(1, limit); }

int ScriptedRuntime::connections() {
  std::lock_guard<std::mutex> lock(mutex_);
  return handshakes_;
}

bool ScriptedRuntime::waitForConnections(int count, std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The count is checked before sleeping, so earlier handshakes satisfy the wait at once; false
  // means the limit passed first.
  return connected_.wait_for(lock, limit, [this, count] { return handshakes_ >= count; });
}

void ScriptedRuntime::countEvents() {
  // An event is two frames: the number and value, then the endpoint.
  zmq_msg_t frame;
  zmq_msg_init(&frame);
  while (zmq_msg_recv(&frame, monitor_, ZMQ_DONTWAIT) >= 0) {
    // Only the first frame of an event has another one following, so the endpoint frame is skipped
    // here and a handshake counts once.
    if (!zmq_msg_more(&frame)) continue;
    uint16_t event = 0;
    if (zmq_msg_size(&frame) >= sizeof event) std::memcpy(&event, zmq_msg_data(&frame), sizeof event);
    if (event == ZMQ_EVENT_HANDSHAKE_SUCCEEDED) {
      std::lock_guard<std::mutex> lock(mutex_);
      ++handshakes_;
      connected_.notify_all();
    }
  }
  zmq_msg_close(&frame);
}

void ScriptedRuntime::setScript(Script script) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_ = std::move(script);
}

void ScriptedRuntime::setAddress(Quor::DataType type, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  addresses_[type] = name;
}

std::vector<Quor::ServiceCommand> ScriptedRuntime::commands() {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

int ScriptedRuntime::count(Quor::ServiceCommand::Operation op) {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  for (const auto& command : received_) n += command.op() == op;
  return n;
}

void ScriptedRuntime::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  received_.clear();
}

void ScriptedRuntime::serve() {
  Quor::SetThreadName("ScriptedRuntime");
  while (running_) {
    zmq_pollitem_t items[2] = {{socket_, 0, ZMQ_POLLIN, 0}, {monitor_, 0, ZMQ_POLLIN, 0}};
    if (zmq_poll(items, 2, 20) <= 0) continue;
    if (items[1].revents & ZMQ_POLLIN) countEvents();
    if (!(items[0].revents & ZMQ_POLLIN)) continue;
    zmq_msg_t message;
    zmq_msg_init(&message);
    if (zmq_msg_recv(&message, socket_, 0) < 0) {
      zmq_msg_close(&message);
      continue;
    }
    Quor::ServiceCommand command;
    const bool parsed = command.ParseFromArray(zmq_msg_data(&message), static_cast<int>(zmq_msg_size(&message)));
    zmq_msg_close(&message);
    Quor::ServerResponse reply;
    // A message that does not parse is still answered, with the error flag set: a REP socket must
    // send before it can receive again.
    reply.set_error(!parsed);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (parsed) {
        received_.push_back(command);
        if (command.op() == Quor::ServiceCommand::REQUESTDATA) {
          auto found = addresses_.find(static_cast<Quor::DataType>(command.datatype()));
          if (found != addresses_.end()) reply.set_dataaddress(found->second);
        }
        // The script finds the defaults already filled in and can override them. It runs with
        // mutex_ held, so it must not call commands(), count() or another method that locks it.
        if (script_) script_(command, reply);
      }
    }
    // A script may leave a required field unset on purpose: send what it built.
    const std::string bytes = reply.SerializePartialAsString();
    zmq_send(socket_, bytes.data(), bytes.size(), 0);
  }
}

}  // namespace QuorHeadsetTest
