/*
 * Maps a layer's shared region by name and reads the buffer its writer is not filling. The
 * constructor opens the region and a device, and read() returns nothing if either is absent. Under
 * the region's swap lock, read() copies each eye's frame number and pose, then has readImage copy
 * the shared texture to CPU-readable memory and interpret it. Opened textures stay cached until
 * the destructor releases them.
 */
#include "tests/e2e/CompletedBuffer.h"

#include <d3d11.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "ipc/contracts/LayerRegion.h"

namespace QuorTest {

CompletedBuffer::CompletedBuffer(const std::string& guid) {
  const std::string name = "Global\\QuorCompositorLayer_" + guid;
  std::u16string wide(name.begin(), name.end());
  mapping_ = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, reinterpret_cast<LPCWSTR>(wide.c_str()));
  if (mapping_) region_ = static_cast<Quor::LayerRegion*>(MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &device_, nullptr,
                    &context_);
}

CompletedBuffer::~CompletedBuffer() {
  for (auto& [handle, texture] : textures_) {
    if (texture) texture->Release();
  }
  if (context_) context_->Release();
  if (device_) device_->Release();
  if (region_) UnmapViewOfFile(region_);
  if (mapping_) CloseHandle(mapping_);
}

std::optional<std::array<EyeView, 2>> CompletedBuffer::read() {
  if (!opened()) return std::nullopt;
  std::atomic_ref<int32_t> lock(region_->swapLock);
  // A failed exchange stores the value it saw in expected. Without the reset to 0, the next try
  // would swap 1 for 1 and seem to take a lock that is still held.
  for (int32_t expected = 0; !lock.compare_exchange_weak(expected, 1); expected = 0) std::this_thread::yield();
  const int completed = 1 - region_->writeIndex;
  std::array<EyeView, 2> views;
  for (int eye : {Quor::kLeftEye, Quor::kRightEye}) {
    const Quor::LayerSlot& slot = region_->slots[Quor::LayerRegion::slotIndex(eye, completed)];
    // Eye numbers start at 1, so eye 1 fills views[0] and eye 2 fills views[1].
    EyeView& view = views[eye - 1];
    view.frameNumber = slot.frameNumber;
    std::memcpy(&view.pose, slot.pose.poseHead, sizeof slot.pose.poseHead);
    uint64_t handle = 0;
    std::memcpy(&handle, slot.sharedTextureInfo, sizeof handle);
    view.scene = readImage(handle);
  }
  lock.store(0);
  return views;
}

QuorHost::SceneReading CompletedBuffer::readImage(uint64_t handle) {
  if (!handle) return {};
  // A reference into the map, so a successful open is cached directly; a failed one leaves null
  // and is tried again on the next read.
  ID3D11Texture2D*& texture = textures_[handle];
  if (!texture && FAILED(device_->OpenSharedResource(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(handle)),
                                                     __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&texture)))) {
    texture = nullptr;
    return {};
  }
  D3D11_TEXTURE2D_DESC desc{};
  texture->GetDesc(&desc);
  // The CPU can map only a staging copy, and staging textures accept no bind flags.
  desc.Usage = D3D11_USAGE_STAGING;
  desc.BindFlags = 0;
  desc.MiscFlags = 0;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  ID3D11Texture2D* staging = nullptr;
  if (FAILED(device_->CreateTexture2D(&desc, nullptr, &staging))) return {};
  context_->CopyResource(staging, texture);
  QuorHost::SceneReading reading;
  D3D11_MAPPED_SUBRESOURCE mapped{};
  if (SUCCEEDED(context_->Map(staging, 0, D3D11_MAP_READ, 0, &mapped))) {
    reading = QuorHost::ReadScene(static_cast<const uint8_t*>(mapped.pData), int(desc.Width), int(desc.Height),
                                  mapped.RowPitch);
    context_->Unmap(staging, 0);
  }
  staging->Release();
  return reading;
}

}  // namespace QuorTest
