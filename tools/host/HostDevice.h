// The host's Direct3D 11 device and its eye textures, made with the
// platform's device (the software stand-in here).
#pragma once

#include <cstdint>
#include <memory>

struct ID3D11Device;
struct ID3D11Texture2D;

namespace QuorHost {

class HostDevice {
 public:
  // Throws std::runtime_error naming the failed call.
  HostDevice();
  ~HostDevice();
  HostDevice(const HostDevice&) = delete;
  HostDevice& operator=(const HostDevice&) = delete;

  ID3D11Device* device() const;

  // An RGBA8 texture the plug-in can read and the host can write; the
  // caller owns the reference.
  ID3D11Texture2D* createEyeTexture(int width, int height);
  static void release(ID3D11Texture2D* texture);

  // Copies width*height RGBA8 pixels (rows in memory order) into the texture.
  void upload(ID3D11Texture2D* texture, const uint32_t* pixels, int width);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Whether this build has a Direct3D 11 device to make.
bool HostDeviceAvailable();

}  // namespace QuorHost
