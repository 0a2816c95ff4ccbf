/*
 * Plays the engine's side of the plug-in interface: it hands out interface tables by GUID, keeps
 * the device-event callbacks registered with it and calls them when an event is sent. The tables
 * hold plain function pointers, so the static functions reach the instance through one global
 * pointer, set by the constructor and cleared by the destructor. With no host alive, lookups
 * answer null or the null renderer, and registrations are ignored.
 */
#include "tools/host/UnityHost.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace QuorHost {

namespace {
// The interface callbacks carry no context, as in the engine: one host per process.
UnityHost* gHost = nullptr;

bool SameGuid(UnityInterfaceGUID a, UnityInterfaceGUID b) {
  return a.m_GUIDHigh == b.m_GUIDHigh && a.m_GUIDLow == b.m_GUIDLow;
}
}  // namespace

UnityHost::UnityHost(UnityGfxRenderer renderer) : renderer_(renderer) {
  // Thrown before the pointer is changed, so the first host stays in place; the failed object's
  // destructor does not run and cannot clear it.
  if (gHost) throw std::logic_error("one UnityHost per process");
  gHost = this;
  interfaces_.GetInterface = &UnityHost::GetInterface;
  interfaces_.RegisterInterface = &UnityHost::RegisterInterface;
  graphics_.GetRenderer = &UnityHost::GetRenderer;
  graphics_.RegisterDeviceEventCallback = &UnityHost::RegisterDeviceEventCallback;
  graphics_.UnregisterDeviceEventCallback = &UnityHost::UnregisterDeviceEventCallback;
  d3d11_.GetDevice = &UnityHost::GetDevice;
}

UnityHost::~UnityHost() { gHost = nullptr; }

void UnityHost::sendDeviceEvent(UnityGfxDeviceEventType event) {
  auto callbacks = callbacks_;  // a callback may unregister itself
  // Runs in order of registration. Because the copy is walked, a callback that an earlier one
  // unregisters during this pass is still called once more.
  for (auto callback : callbacks) callback(event);
}

IUnityInterface* UNITY_INTERFACE_API UnityHost::GetInterface(UnityInterfaceGUID guid) {
  if (!gHost) return nullptr;
  if (SameGuid(guid, kUnityGraphicsGUID)) return &gHost->graphics_;
  // Only an engine rendering with Direct3D 11 has that interface.
  if (SameGuid(guid, kUnityGraphicsD3D11GUID) && gHost->renderer_ == kUnityGfxRendererD3D11) return &gHost->d3d11_;
  return nullptr;
}

ID3D11Device* UNITY_INTERFACE_API UnityHost::GetDevice() { return gHost ? gHost->device_ : nullptr; }

// Accepted and dropped: GetInterface answers only for the host's own two GUIDs.
void UNITY_INTERFACE_API UnityHost::RegisterInterface(UnityInterfaceGUID, IUnityInterface*) {}

UnityGfxRenderer UNITY_INTERFACE_API UnityHost::GetRenderer() {
  return gHost ? gHost->renderer_ : kUnityGfxRendererNull;
}

void UNITY_INTERFACE_API UnityHost::RegisterDeviceEventCallback(IUnityGraphicsDeviceEventCallback callback) {
  // Duplicates are kept, so a callback registered twice is called twice per event, while a single
  // unregister removes both entries.
  if (gHost && callback) gHost->callbacks_.push_back(callback);
}

void UNITY_INTERFACE_API UnityHost::UnregisterDeviceEventCallback(IUnityGraphicsDeviceEventCallback callback) {
  if (!gHost) return;
  auto& list = gHost->callbacks_;
  list.erase(std::remove(list.begin(), list.end(), callback), list.end());
}

// Matches the exact lower-case name. An unknown name returns the same value as "null" does, so
// only `*ok` tells them apart; `ok` must not be null.
UnityGfxRenderer ParseRenderer(const char* name, bool* ok) {
  *ok = true;
  if (std::strcmp(name, "d3d11") == 0) return kUnityGfxRendererD3D11;
  if (std::strcmp(name, "null") == 0) return kUnityGfxRendererNull;
  if (std::strcmp(name, "opengl") == 0) return kUnityGfxRendererOpenGLCore;
  *ok = false;
  return kUnityGfxRendererNull;
}

const char* RendererName(UnityGfxRenderer renderer) {
  switch (renderer) {
    case kUnityGfxRendererD3D11: return "d3d11";
    case kUnityGfxRendererNull: return "null";
    case kUnityGfxRendererOpenGLCore: return "opengl";
    // Renderers outside the three that ParseRenderer accepts share one name, which it would not
    // parse back.
    default: break;
  }
  return "unknown";
}

}  // namespace QuorHost
