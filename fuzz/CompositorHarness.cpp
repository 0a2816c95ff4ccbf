#include "fuzz/CompositorHarness.h"

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <utility>

#include "common/platform/Text.h"
#include "fuzz/FuzzEnvironment.h"

namespace QuorFuzz {

namespace {
constexpr int kMaxLayers = 4;
constexpr int kDetails[] = {0, 1, 2, 3, 4, 5, 6, 7, 15};
}  // namespace

CompositorHarness& CompositorHarness::instance() {
  // Lives as long as the process: its peer's threads do. Its client goes at
  // exit, though: the client's shared render textures are named objects of
  // the machine, and a holder that never releases them leaves their names.
  static CompositorHarness* harness = [] {
    auto* made = new CompositorHarness();
    std::atexit([] { instance().client_.reset(); });
    return made;
  }();
  return *harness;
}

CompositorHarness::CompositorHarness() {
  const FuzzPorts& ports = PrepareFuzzEnvironment();
  port_ = ports.compositor;
  start();
  left_ = host_.texture(64, 48, {255, 0, 0, 255});
  right_ = host_.texture(64, 48, {0, 0, 255, 255});
}

void CompositorHarness::start() {
  peer_ = std::make_unique<QuorTest::ScriptedCompositor>(port_);
  peer_->setRule([this](const Quor::CompositorClientRequest&, Quor::CompositorServiceReply& reply) {
    return apply(reply);
  });
  client_ = Quor::QuorCompositorClient::make();
  // Connected, its threads have made what they keep: a leak check at the end
  // of the input that restarted it does not catch them half started.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!client_->isConnected()) {
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the compositor client never connected");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

QuorTest::ScriptedCompositor::Action CompositorHarness::apply(Quor::CompositorServiceReply& reply) {
  QuorTest::ScriptedCompositor::Action action;
  Change change;
  {
    std::lock_guard lock(mutex_);
    if (changes_.empty()) return action;
    change = std::move(changes_.front());
    changes_.pop_front();
  }
  if (change.kind == Change::Raw) {
    action.kind = QuorTest::ScriptedCompositor::Action::Raw;
    action.raw = std::move(change.raw);
  } else if (change.kind == Change::Edit) {
    if (change.fields & 1) reply.set_wassuccessful(change.successful);
    if (change.fields & 2) reply.clear_wassuccessful();
    if (change.fields & 4) reply.set_responsedetail(static_cast<Quor::CompositorServiceReply::DetailType>(change.detail));
    if (change.fields & 8) reply.set_messagetype(static_cast<Quor::MessageType>(change.messageType));
    if (change.fields & 16) reply.clear_messagetype();
    if (change.fields & 32) reply.set_responsestring(change.text);
    if (change.fields & 64) {
      // An adapter id (or GUID) cut short or run long.
      std::string text = reply.responsestring();
      text.resize(change.adapterLength, '\x7f');
      reply.set_responsestring(text);
    }
    if (change.fields & 128) reply.set_sharedmemaddr(change.memory);
    if (change.fields & 256) reply.clear_sharedmemaddr();
  }
  return action;
}

void CompositorHarness::queueChanges(FuzzInput& input, int count) {
  std::deque<Change> changes;
  for (int i = 0; i < count && !input.empty(); ++i) {
    Change change;
    switch (input.byte() % 3) {
      case 0: change.kind = Change::Keep; break;
      case 1: change.kind = Change::Raw; change.raw = input.text(); break;
      default:
        change.kind = Change::Edit;
        change.fields = input.integer<uint16_t>();
        change.successful = input.flag();
        change.detail = kDetails[input.byte() % std::size(kDetails)];
        change.messageType = input.byte() % 6;
        if (change.fields & 32) change.text = input.text();
        change.adapterLength = input.byte() % 80;
        if (change.fields & 128) change.memory = input.text();
        break;
    }
    changes.push_back(std::move(change));
  }
  std::lock_guard lock(mutex_);
  changes_ = std::move(changes);
}

void CompositorHarness::clearChanges() {
  std::lock_guard lock(mutex_);
  changes_.clear();
}

CompositorHarness::Layer CompositorHarness::makeLayer() {
  // A fresh client: its frame signal is named by its first layer, this one.
  restart();
  Quor::LayerResult result;
  if (client_->CreateLayer(Quor::CompositorLayerCreateInfo{}, &result) != QuorPublic::ErrorCode::None) {
    throw std::runtime_error("the fuzz layer was refused");
  }
  noteLayerMade();
  std::string guid;
  for (const auto& request : peer_->requests()) {
    if (request.messagetype() == Quor::NEW_CLIENT && request.has_clientguid()) guid = request.clientguid();
  }
  const std::string name = "Global\\" + guid + "_frameSync";
  void* frameSync = OpenEventW(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, Quor::Utf8ToWide(name).c_str());
  if (!frameSync) throw std::runtime_error("cannot open the frame signal of the fuzz layer");
  return Layer{result.layerId, peer_->region(guid), frameSync};
}

void CompositorHarness::noteLayerMade() {
  if (++layers_ > kMaxLayers) restart();
}

void CompositorHarness::restart() {
  // The peer goes too: it keeps every region it made.
  clearChanges();
  client_.reset();
  peer_.reset();
  start();
  layers_ = 0;
}

Quor::LayerSubmitInfo CompositorHarness::frame(int32_t layerId) {
  Quor::LayerSubmitInfo info;
  info.layerId = layerId;
  info.left.texture = left_;
  info.right.texture = right_;
  return info;
}

}  // namespace QuorFuzz
