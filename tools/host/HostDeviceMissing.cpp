// A build without a Direct3D 11 device: the host runs, with no textures.
#include <stdexcept>

#include "tools/host/HostDevice.h"

namespace QuorHost {

struct HostDevice::Impl {};

HostDevice::HostDevice() { throw std::runtime_error("this build has no Direct3D 11 device"); }
HostDevice::~HostDevice() = default;
ID3D11Device* HostDevice::device() const { return nullptr; }
ID3D11Texture2D* HostDevice::createEyeTexture(int, int) { return nullptr; }
void HostDevice::release(ID3D11Texture2D*) {}
uint32_t* HostDevice::map(ID3D11Texture2D*, size_t*) { return nullptr; }
void HostDevice::unmap(ID3D11Texture2D*) {}
bool HostDeviceAvailable() { return false; }

}  // namespace QuorHost
