/*
 * Holds a texture together with the sampler and the view that shaders read it through. The texture
 * is either passed to the constructor or made by upload(). A passed texture may be sampled through
 * a twin, a second texture that view_ then refers to; prepareForSampling() copies the contents
 * across and so has to run before a draw that should see them. In the other cases view_ looks at
 * texture_ directly and that call does nothing.
 */
#include "render/d3d11/Texture_D3D.h"

#include <cfloat>
#include <vector>

#include "common/errors/ThrowStream.h"
#include "render/d3d11/Backend_D3D.h"
#include "render/d3d11/HResultCheck.h"
#include "render/d3d11/TextureRef_D3D.h"
#include "render/image/Image.h"

namespace Quor {
namespace {

// RGB8 shares the RGBA8 format because Direct3D 11 has no 24-bit one; upload() widens the pixels
// to match.
DXGI_FORMAT UploadFormat(ImageFormat format) {
  switch (format) {
    case ImageFormat::R8: return DXGI_FORMAT_R8_UNORM;
    case ImageFormat::RGB8:
    case ImageFormat::RGBA8: return DXGI_FORMAT_R8G8B8A8_UNORM;
    case ImageFormat::BGRA8: return DXGI_FORMAT_B8G8R8A8_UNORM;
    case ImageFormat::DXT1: return DXGI_FORMAT_BC1_UNORM;
    default: break;
  }
  (ThrowStream("Invalid image format: ") << static_cast<int32_t>(format)).raise();
}

}  // namespace

Texture_D3D::Texture_D3D(std::shared_ptr<IRenderingBackend> backend, ComPtr<ID3D11Device> device,
                         ComPtr<ID3D11DeviceContext> context, ComPtr<ID3D11Texture2D> texture)
    : Texture(std::move(backend)), Base_D3D(std::move(device), std::move(context)), texture_(std::move(texture)) {
  D3D11_SAMPLER_DESC sampler{};
  sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
  sampler.AddressU = D3D11_TEXTURE_ADDRESS_WRAP;
  sampler.AddressV = D3D11_TEXTURE_ADDRESS_WRAP;
  sampler.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;
  sampler.MipLODBias = 0.0f;
  sampler.MaxAnisotropy = 0;
  sampler.ComparisonFunc = D3D11_COMPARISON_NEVER;
  sampler.MinLOD = 0.0f;
  sampler.MaxLOD = FLT_MAX;
  // Made even without a texture, since upload() creates only the texture and its view.
  CheckHResult(this->device()->CreateSamplerState(&sampler, sampler_.put()), "CreateSamplerState");
  // With a null texture the object stays empty, without size or view, until upload().
  if (texture_) {
    D3D11_TEXTURE2D_DESC desc{};
    texture_->GetDesc(&desc);
    setSize(glm::ivec2(static_cast<int>(desc.Width), static_cast<int>(desc.Height)));
    const bool cube = (desc.MiscFlags & D3D11_RESOURCE_MISC_TEXTURECUBE) != 0;
    const DXGI_FORMAT unorm = ByteTwins_D3D::UnormOf(desc.Format);
    auto* d3d = dynamic_cast<Backend_D3D*>(this->backend());
    // A twin needs a format that UnormOf() knows, a plain single-sampled 2D texture and a
    // Backend_D3D to supply it. If one of these fails, the texture is viewed directly.
    if (unorm != DXGI_FORMAT_UNKNOWN && !cube && desc.SampleDesc.Count == 1 && d3d != nullptr) {
      const ByteTwins_D3D::Twin& twin = d3d->byteTwins().get(this->device(), desc.Width, desc.Height, unorm);
      twin_ = twin.texture;
      view_ = twin.view;
    } else {
      createView(desc.Format, cube);
    }
  }
}

void Texture_D3D::prepareForSampling(ID3D11DeviceContext* context) const {
  // The null box copies the whole of subresource 0, the top mip level.
  if (twin_) context->CopySubresourceRegion(twin_.get(), 0, 0, 0, 0, texture_.get(), 0, nullptr);
}

std::unique_ptr<TextureRef> Texture_D3D::makeRef() { return std::make_unique<TextureRef_D3D>(this, texture_); }

// A shader resource view needs a typed format, so typeless ones are mapped to a readable member of
// their family. B8G8R8A8_TYPELESS becomes B8G8R8A8_UNORM, while a format not listed, such as
// R8_UNORM, passes through unchanged.
DXGI_FORMAT Texture_D3D::ViewFormat(DXGI_FORMAT textureFormat) noexcept {
  switch (textureFormat) {
    // The pass samples with a float Texture2D, which reads integer views as
    // undefined values: the 32-bit families are viewed as floats and the
    // 10-bit one as UNORM.
    case DXGI_FORMAT_R32G32B32A32_TYPELESS: return DXGI_FORMAT_R32G32B32A32_FLOAT;
    case DXGI_FORMAT_R32G32B32_TYPELESS: return DXGI_FORMAT_R32G32B32_FLOAT;
    case DXGI_FORMAT_R16G16B16A16_TYPELESS: return DXGI_FORMAT_R16G16B16A16_UNORM;
    case DXGI_FORMAT_R32G32_TYPELESS: return DXGI_FORMAT_R32G32_FLOAT;
    // Reads the 32-bit float depth part and leaves out the stencil bits.
    case DXGI_FORMAT_R32G8X24_TYPELESS: return DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS;
    case DXGI_FORMAT_R10G10B10A2_TYPELESS: return DXGI_FORMAT_R10G10B10A2_UNORM;
    case DXGI_FORMAT_R8G8B8A8_TYPELESS: return DXGI_FORMAT_R8G8B8A8_UNORM;
    case DXGI_FORMAT_B8G8R8A8_TYPELESS: return DXGI_FORMAT_B8G8R8A8_UNORM;
    default: return textureFormat;
  }
}

void Texture_D3D::createView(DXGI_FORMAT format, bool cube) {
  D3D11_SHADER_RESOURCE_VIEW_DESC desc{};
  desc.Format = ViewFormat(format);
  if (cube) {
    desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURECUBE;
    desc.TextureCube.MostDetailedMip = 0;
    // One level only, so any further mip levels of a passed texture are not sampled.
    desc.TextureCube.MipLevels = 1;
  } else {
    desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    desc.Texture2D.MostDetailedMip = 0;
    desc.Texture2D.MipLevels = 1;
  }
  const HRESULT hr = device()->CreateShaderResourceView(texture_.get(), &desc, view_.put());
  CheckHResult(hr, "CreateResourceView");
  if (!view_) ThrowHResult(E_FAIL, "CreateResourceView");
}

void Texture_D3D::upload(Image& image, bool releaseAfter, bool recreate) {
  const size_t layers = image.layerCount();
  // One layer makes a 2D texture, six make the faces of a cube.
  if (layers != 1 && layers != 6) (ThrowStream("Invalid number of layers for a texture ") << layers).raise();
  // Also rejects unsupported formats before the texture is touched.
  const DXGI_FORMAT format = UploadFormat(image.format());
  // Declared at this level because `source` may point to it until the pixels have been handed to
  // Direct3D below.
  Image converted;
  const Image* source = &image;
  if (image.format() == ImageFormat::RGB8) {
    Image::convert(image, converted, ImageFormat::RGBA8);
    source = &converted;
  }
  UINT rowPitch = static_cast<UINT>(source->rowPitch());
  // Direct3D counts the pitch of BC1 data per row of blocks: a width of 256 is 64 blocks of 8
  // bytes, so 512 bytes.
  if (source->format() == ImageFormat::DXT1) rowPitch *= 4;  // a row of 4x4 blocks
  const ImageSize size = source->size();

  // Updating in place keeps the texture object and its view, so references to it see the new
  // pixels.
  if (!recreate && texture_) {
    if (layers > 1) ThrowStream("Multi-layer texture updates not implemented").raise();
    context()->UpdateSubresource(texture_.get(), 0, nullptr, source->layer(0), rowPitch, 0);
  } else {
    view_.reset();
    // A twin left here would make prepareForSampling() copy the new texture into it, while the new
    // view reads texture_ itself.
    twin_.reset();
    texture_.reset();
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = static_cast<UINT>(size.width);
    desc.Height = static_cast<UINT>(size.height);
    desc.MipLevels = 1;
    desc.ArraySize = static_cast<UINT>(layers);
    desc.Format = format;
    desc.SampleDesc.Count = 1;
    desc.SampleDesc.Quality = 0;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = layers == 6 ? D3D11_RESOURCE_MISC_TEXTURECUBE : 0;
    // With a single mip level, subresource i is layer i, so one entry per layer fills the texture
    // at creation.
    std::vector<D3D11_SUBRESOURCE_DATA> initial(layers);
    for (size_t i = 0; i < layers; ++i) {
      initial[i].pSysMem = source->layer(i);
      initial[i].SysMemPitch = rowPitch;
      initial[i].SysMemSlicePitch = 0;
    }
    CheckHResult(device()->CreateTexture2D(&desc, initial.data(), texture_.put()), "CreateTexture2D");
    createView(format, layers == 6);
  }
  setSize(glm::ivec2(static_cast<int>(size.width), static_cast<int>(size.height)));
  // Last, because `source` may be the image itself; both paths have copied the pixels by now.
  if (releaseAfter) image.release();
}

}  // namespace Quor
