/*
 * Makes textures that can be both drawn into and sampled, either new or opened from another
 * device's share handle. create and open differ only in how they get the texture; the constructor
 * then builds the colour texture and the render target view on it. createRenderPass hands that
 * view to a new pass.
 */
#include "render/d3d11/RenderTexture_D3D.h"

#include <d3d11_1.h>
#include <dxgi1_2.h>

#include "common/errors/ThrowStream.h"
#include "render/d3d11/D3D11RenderTexturePass.h"
#include "render/d3d11/HResultCheck.h"
#include "render/d3d11/Texture_D3D.h"

namespace Quor {
namespace {

// Reading the size from the texture itself serves open as well, where no width or height is passed
// in.
glm::ivec2 SizeOf(ID3D11Texture2D* texture) {
  D3D11_TEXTURE2D_DESC desc{};
  texture->GetDesc(&desc);
  return glm::ivec2(static_cast<int>(desc.Width), static_cast<int>(desc.Height));
}

// An enum variable can hold a number that is none of its enumerators, so the switch lists the
// accepted ones. A new enumerator is refused until it is added here.
bool IsAccessValue(SharedTextureAccess access) {
  switch (access) {
    case SharedTextureAccess::None:
    case SharedTextureAccess::Read:
    case SharedTextureAccess::Write:
    case SharedTextureAccess::ReadWrite: return true;
  }
  return false;
}

}  // namespace

std::shared_ptr<RenderTexture_D3D> RenderTexture_D3D::create(std::shared_ptr<IRenderingBackend> backend,
                                                             ComPtr<ID3D11Device> device,
                                                             ComPtr<ID3D11DeviceContext> context, int32_t width,
                                                             int32_t height, SharedTextureAccess access) {
  const bool shared = access != SharedTextureAccess::None;
  // The check comes before the device is used, so a bad value throws with nothing created.
  if (!IsAccessValue(access)) (ThrowStream("Invalid ") << access).raise();
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = static_cast<UINT>(width);
  desc.Height = static_cast<UINT>(height);
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc.Count = 1;
  desc.SampleDesc.Quality = 0;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
  desc.CPUAccessFlags = 0;
  // GetSharedHandle below works only on a texture created with a sharing flag.
  desc.MiscFlags = shared ? D3D11_RESOURCE_MISC_SHARED : 0;
  ComPtr<ID3D11Texture2D> texture;
  CheckHResult(device->CreateTexture2D(&desc, nullptr, texture.put()), "CreateTexture2D");

  Optional<SharedTextureInfo> info;
  if (shared) {
    ComPtr<IDXGIResource1> resource;
    CheckHResult(texture.as(resource), "QueryInterface");
    HANDLE handle = nullptr;
    // This kind of handle is not an NT handle: it must not go to CloseHandle, and it does not keep
    // the texture alive.
    CheckHResult(resource->GetSharedHandle(&handle), "GetSharedHandle");
    info = SharedTextureInfo::fromHandle(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle)));
  }
  return std::make_shared<RenderTexture_D3D>(std::move(backend), std::move(device), std::move(context),
                                             std::move(texture), std::move(info));
}

std::shared_ptr<RenderTexture_D3D> RenderTexture_D3D::open(std::shared_ptr<IRenderingBackend> backend,
                                                           ComPtr<ID3D11Device> device,
                                                           ComPtr<ID3D11DeviceContext> context,
                                                           const SharedTextureInfo& info, SharedTextureAccess access) {
  (void)access;  // the access is the opener's intent; Direct3D 11 opens for any use
  ComPtr<ID3D11Device1> device1;
  CheckHResult(device.as(device1), "QueryInterface");
  // This reverses the casts in create, so the handle value survives the trip through the 64-bit
  // integer.
  const HANDLE handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(info.handle()));
  ComPtr<ID3D11Texture2D> texture;
  // OpenSharedResource takes the handles that GetSharedHandle gives, not NT handles, so create and
  // open must keep to the same kind.
  CheckHResult(device->OpenSharedResource(handle, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(texture.put())),
               "OpenSharedResource");
  return std::make_shared<RenderTexture_D3D>(std::move(backend), std::move(device), std::move(context),
                                             std::move(texture), Optional<SharedTextureInfo>(info));
}

// The bases get copies of backend, device and context because the body still needs them. SizeOf
// reads the texture parameter before texture_ moves from it, since bases are initialised before
// members.
RenderTexture_D3D::RenderTexture_D3D(std::shared_ptr<IRenderingBackend> backend, ComPtr<ID3D11Device> device,
                                     ComPtr<ID3D11DeviceContext> context, ComPtr<ID3D11Texture2D> texture,
                                     Optional<SharedTextureInfo> sharedInfo)
    : RenderTextureBase(backend, SizeOf(texture.get()), false),
      Base_D3D(device, context),
      texture_(std::move(texture)) {
  if (sharedInfo) setSharedInfo(*sharedInfo);
  // The parameters are moved away here, so later code must use this->device(); a bare device would
  // name the emptied parameter. The colour texture shares texture_, so what a pass draws is what
  // it samples.
  setColorTexture(std::make_shared<Texture_D3D>(std::move(backend), std::move(device), std::move(context), texture_));
  D3D11_TEXTURE2D_DESC desc{};
  texture_->GetDesc(&desc);
  D3D11_RENDER_TARGET_VIEW_DESC view{};
  // The format comes from the texture because an opened one need not be the R8G8B8A8_UNORM that
  // create uses. An opened texture must also allow render target binding, or the view creation
  // throws.
  view.Format = desc.Format;
  view.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
  view.Texture2D.MipSlice = 0;
  CheckHResult(this->device()->CreateRenderTargetView(texture_.get(), &view, view_.put()), "CreateRenderTargetView");
}

// shared_from_this needs an object already owned by a shared_ptr, which create and open ensure
// through make_shared. The ComPtrs built from raw pointers add references of their own for the
// pass.
std::unique_ptr<IRenderPass> RenderTexture_D3D::createRenderPass() {
  return std::make_unique<D3D11RenderTexturePass>(backendPtr(), shared_from_this(), ComPtr<ID3D11Device>(device()),
                                                  ComPtr<ID3D11DeviceContext>(context()), view_.get());
}

}  // namespace Quor
