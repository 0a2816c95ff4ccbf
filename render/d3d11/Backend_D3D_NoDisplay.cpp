/*
 * Each constructor gets a device from a helper and hands it to the base constructor, which does
 * the rest.
 */
#include "render/d3d11/Backend_D3D_NoDisplay.h"

#include "common/errors/ThrowStream.h"
#include "render/core/DescriptorCast.h"
#include "render/d3d11/AdapterLookup.h"
#include "render/d3d11/HResultCheck.h"

namespace Quor {
namespace {

ComPtr<ID3D11Device> DeviceOfTexture(const QuorPublic::CompositorTexture& hostTexture) {
  const auto& descriptor = DescriptorCast<Quor_DX11Texture>(hostTexture);
  if (descriptor.texture == nullptr) ThrowStream("Null texture passed to Backend_D3D_NoDisplay").raise();
  ComPtr<ID3D11Device> device;
  // GetDevice adds a reference for the caller, and put() hands it the empty slot, so the ComPtr
  // owns that reference without a further AddRef.
  descriptor.texture->GetDevice(device.put());
  return device;
}

ComPtr<ID3D11Device> DeviceOnAdapter(AdapterId id) {
  ComPtr<IDXGIAdapter> adapter = FindAdapter(id);
  // D3D11CreateDevice rejects an explicit adapter with the HARDWARE type, so a found adapter needs
  // UNKNOWN; HARDWARE with a null adapter picks the default one.
  const D3D_DRIVER_TYPE driver = adapter ? D3D_DRIVER_TYPE_UNKNOWN : D3D_DRIVER_TYPE_HARDWARE;
  ComPtr<ID3D11Device> device;
  CheckHResult(D3D11CreateDevice(adapter.get(), driver, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, device.put(),
                                 nullptr, nullptr),
               "D3D11CreateDevice");
  return device;
}

}  // namespace

Backend_D3D_NoDisplay::Backend_D3D_NoDisplay(const QuorPublic::CompositorTexture& hostTexture)
    : Backend_D3D(DeviceOfTexture(hostTexture)) {}

Backend_D3D_NoDisplay::Backend_D3D_NoDisplay(AdapterId adapter) : Backend_D3D(DeviceOnAdapter(adapter)) {}

}  // namespace Quor
