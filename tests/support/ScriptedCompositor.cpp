/*
 * Plays the compositor's end of the protocol on a thread of its own. run() takes messages off the
 * ROUTER socket and hands the body to answer(), which logs the request, builds the default reply
 * and lets the rule change it; run() then sends, replaces or drops the result. The log, rule,
 * settings and regions are shared with the test's thread under mutex_, while the socket is the
 * worker's alone until it is joined.
 */
#include "tests/support/ScriptedCompositor.h"

#include <zmq.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace QuorTest {

namespace {
void* Context() {
  // One context serves every instance and is never terminated, so no destructor has to wait in
  // zmq_ctx_term.
  static void* context = zmq_ctx_new();
  return context;
}
}  // namespace

ScriptedCompositor::ScriptedCompositor(int port) : port_(port) {
  socket_ = zmq_socket(Context(), ZMQ_ROUTER);
  int linger = 0;
  zmq_setsockopt(socket_, ZMQ_LINGER, &linger, sizeof linger);
  const std::string endpoint = "tcp://127.0.0.1:" + std::to_string(port);
  // A socket closed just before can free its port with a delay, so binding is retried for about a
  // second: 100 pauses of 10 ms, then the next failure throws.
  for (int attempt = 0; zmq_bind(socket_, endpoint.c_str()) != 0; ++attempt) {
    if (attempt == 100) throw std::runtime_error("ScriptedCompositor: cannot bind " + endpoint);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  thread_ = std::thread([this] { run(); });
}

ScriptedCompositor::~ScriptedCompositor() {
  running_.store(false);
  // run() checks the flag between polls of 20 ms. Only after the join may the socket be closed and
  // the regions unmapped; pointers from region() end here too.
  thread_.join();
  zmq_close(socket_);
  for (auto& [guid, region] : regions_) {
    UnmapViewOfFile(region.view);
    CloseHandle(region.mapping);
  }
}

void ScriptedCompositor::setRule(Rule rule) {
  std::lock_guard lock(mutex_);
  rule_ = std::move(rule);
}

// Applies to regions made from now on; an existing one keeps its size.
void ScriptedCompositor::setIdealSize(int32_t width, int32_t height) {
  std::lock_guard lock(mutex_);
  idealWidth_ = width;
  idealHeight_ = height;
}

void ScriptedCompositor::setAdapter(uint32_t lowPart, int32_t highPart) {
  std::lock_guard lock(mutex_);
  adapterLow_ = lowPart;
  adapterHigh_ = highPart;
}

std::vector<Quor::CompositorClientRequest> ScriptedCompositor::requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

int ScriptedCompositor::count(Quor::MessageType type, bool withGuid) {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& r : requests_) n += r.messagetype() == type && r.has_clientguid() == withGuid;
  return n;
}

// A request is logged before its reply is sent, so true does not mean that the client has the
// reply yet.
bool ScriptedCompositor::waitFor(Quor::MessageType type, bool withGuid, int n, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (count(type, withGuid) < n) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

Quor::LayerRegion* ScriptedCompositor::region(const std::string& guid) {
  std::lock_guard lock(mutex_);
  auto it = regions_.find(guid);
  return it == regions_.end() ? nullptr : it->second.view;
}

std::string ScriptedCompositor::answer(const std::string& bytes, Action& action) {
  Quor::CompositorClientRequest request;
  Quor::CompositorServiceReply reply;
  std::lock_guard lock(mutex_);
  if (!request.ParseFromString(bytes)) {
    reply.set_wassuccessful(false);
    reply.set_responsedetail(Quor::CompositorServiceReply::UNKNOWN_COMMAND);
  } else {
    // Logged before the rule runs, so a dropped request still counts; bytes that do not parse are
    // neither logged nor shown to the rule.
    requests_.push_back(request);
    reply.set_messagetype(request.messagetype());
    reply.set_wassuccessful(true);
    if (request.messagetype() == Quor::NEW_CLIENT && request.has_clientguid()) {
      const std::string& guid = request.clientguid();
      const std::string name = "Local\\QuorTestLayer_" + std::to_string(GetCurrentProcessId()) + "_" + guid;
      // A repeated GUID gets its existing region back with the contents untouched.
      if (!regions_.count(guid)) {
        Region region;
        region.mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                            static_cast<DWORD>(Quor::kLayerRegionSize), name.c_str());
        if (!region.mapping) throw std::runtime_error("ScriptedCompositor: CreateFileMapping failed");
        region.view = static_cast<Quor::LayerRegion*>(
            MapViewOfFile(region.mapping, FILE_MAP_ALL_ACCESS, 0, 0, Quor::kLayerRegionSize));
        std::memset(region.view, 0, Quor::kLayerRegionSize);
        region.view->idealWidth = idealWidth_;
        region.view->idealHeight = idealHeight_;
        regions_[guid] = region;
      }
      reply.set_responsestring(guid);
      reply.set_sharedmemaddr(name);
    } else if (request.messagetype() == Quor::GET_ADAPTER_ID) {
      // The two halves fill bytes 0 to 3 and 4 to 7; the other 56 stay zero.
      std::string id(64, '\0');
      std::memcpy(id.data(), &adapterLow_, 4);
      std::memcpy(id.data() + 4, &adapterHigh_, 4);
      reply.set_responsestring(id);
    }
    // The rule runs with mutex_ held, so it must not call this object's locking methods, such as
    // count() or region().
    if (rule_) action = rule_(request, reply);
  }
  std::string out;
  reply.SerializeToString(&out);
  return out;
}

void ScriptedCompositor::run() {
  while (running_.load()) {
    zmq_pollitem_t item{socket_, 0, ZMQ_POLLIN, 0};
    if (zmq_poll(&item, 1, 20) <= 0) continue;
    std::vector<std::string> frames;
    int more = 1;
    while (more) {
      zmq_msg_t msg;
      zmq_msg_init(&msg);
      if (zmq_msg_recv(&msg, socket_, 0) < 0) {
        zmq_msg_close(&msg);
        break;
      }
      frames.emplace_back(static_cast<const char*>(zmq_msg_data(&msg)), zmq_msg_size(&msg));
      more = zmq_msg_more(&msg);
      zmq_msg_close(&msg);
    }
    // A REQ client's message arrives as identity, empty delimiter and body; the reply repeats the
    // first two, to be routed and accepted.
    if (frames.size() != 3) continue;
    Action action;
    std::string reply = answer(frames[2], action);
    if (action.kind == Action::Drop) continue;
    if (action.kind == Action::Raw) reply = action.raw;
    zmq_send(socket_, frames[0].data(), frames[0].size(), ZMQ_SNDMORE);
    zmq_send(socket_, "", 0, ZMQ_SNDMORE);
    zmq_send(socket_, reply.data(), reply.size(), 0);
  }
}

}  // namespace QuorTest
