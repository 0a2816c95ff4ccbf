// The host's Direct3D 11 device and its eye textures, made with the
// platform's device (the software stand-in here).
#pragma once

#include <cstddef>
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

  // An RGBA8 texture the plug-in can read and the host can write, a
  // dynamic one that the host draws into where it lies (see map); the
  // caller owns the reference.
  ID3D11Texture2D* createEyeTexture(int width, int height);
  static void release(ID3D11Texture2D* texture);

  // The texture's memory for the host to draw all of it anew (the old
  // contents are gone): RGBA8 rows of `rowPitch` bytes each, in memory
  // order; null on failure. Every map is followed by an unmap before the
  // plug-in reads the texture. Render thread only.
  uint32_t* map(ID3D11Texture2D* texture, size_t* rowPitch);
  void unmap(ID3D11Texture2D* texture);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Whether this build has a Direct3D 11 device to make.
bool HostDeviceAvailable();

}  // namespace QuorHost
