// The host engine's side of the plug-in interface: the registry handed to
// UnityPluginLoad and the graphics interface behind it.
#pragma once

#include <cstddef>
#include <vector>

#include "IUnityGraphics.h"
#include "IUnityInterface.h"
#include "tools/host/IUnityGraphicsD3D11.h"

namespace QuorHost {

class UnityHost {
 public:
  explicit UnityHost(UnityGfxRenderer renderer);
  ~UnityHost();
  UnityHost(const UnityHost&) = delete;
  UnityHost& operator=(const UnityHost&) = delete;

  IUnityInterfaces* interfaces() { return &interfaces_; }

  void setRenderer(UnityGfxRenderer renderer) { renderer_ = renderer; }
  // The device IUnityGraphicsD3D11 hands out (the host keeps it alive).
  void setD3D11Device(ID3D11Device* device) { device_ = device; }
  UnityGfxRenderer renderer() const { return renderer_; }

  // Sends a device event to every registered callback, as the engine does.
  void sendDeviceEvent(UnityGfxDeviceEventType event);
  size_t registeredCallbacks() const { return callbacks_.size(); }

 private:
  static IUnityInterface* UNITY_INTERFACE_API GetInterface(UnityInterfaceGUID guid);
  static void UNITY_INTERFACE_API RegisterInterface(UnityInterfaceGUID guid, IUnityInterface* ptr);
  static UnityGfxRenderer UNITY_INTERFACE_API GetRenderer();
  static void UNITY_INTERFACE_API RegisterDeviceEventCallback(IUnityGraphicsDeviceEventCallback callback);
  static void UNITY_INTERFACE_API UnregisterDeviceEventCallback(IUnityGraphicsDeviceEventCallback callback);
  static ID3D11Device* UNITY_INTERFACE_API GetDevice();

  IUnityInterfaces interfaces_{};
  IUnityGraphics graphics_{};
  IUnityGraphicsD3D11 d3d11_{};
  ID3D11Device* device_ = nullptr;
  UnityGfxRenderer renderer_;
  std::vector<IUnityGraphicsDeviceEventCallback> callbacks_;
};

UnityGfxRenderer ParseRenderer(const char* name, bool* ok);
const char* RendererName(UnityGfxRenderer renderer);

}  // namespace QuorHost
