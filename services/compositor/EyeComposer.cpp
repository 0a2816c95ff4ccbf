/*
 * Composes the image of one eye on its own Direct3D 11 device: client textures are opened by
 * shared handle, drawn as quads that fill one render target, and read back to memory. An image is
 * drawn either straight from the shared texture or from a private copy that keepCopy stores under
 * a key and drawCopy draws later. Opened textures and copies stay cached until retainOnly drops
 * those no longer named. The mutex covers the texture cache alone, and open's pointers are used
 * after it is released, so retainOnly must not run during a draw or a copy.
 */
#include "services/compositor/EyeComposer.h"

#include <QuorShaderPrograms.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace QuorCompositor {

namespace {

// Turns a failed call into an exception naming it, such as "CreateBuffer(indices): 0x80070057".
// Set-up and read-back use it; the methods that work on client textures return false or null
// instead, so one bad handle does not end the composing.
void Check(HRESULT hr, const char* call) {
  if (FAILED(hr)) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    throw std::runtime_error(std::string(call) + ": " + text);
  }
}

// The vertex layout of the built-in programs: POSITION float3, TEXCOORD0..2
// float2, TEXCOORD3 float (40 bytes).
struct Vertex {
  float position[3];
  float uv0[2];
  float uv1[2];
  float uv2[2];
  float w;
};
// The input layout in the constructor spells out the offsets 12, 20, 28 and 36, which hold only
// while the struct has no padding: 12 + 3 * 8 + 4 = 40.
static_assert(sizeof(Vertex) == 40);

// Entity constants: mvp, model (rows), colour.
struct Constants {
  float mvp[16];
  float model[16];
  float color[4];
};
// 64 + 64 + 16 = 144 bytes. Direct3D 11 also demands a constant buffer size that is a multiple of
// 16.
static_assert(sizeof(Constants) == 144);

}  // namespace

EyeComposer::EyeComposer(int width, int height) : width_(width), height_(height) {
  Check(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, device_.put(),
                          nullptr, context_.put()),
        "D3D11CreateDevice");
  {
    ComRef<IDXGIDevice> dxgi;
    Check(device_->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(dxgi.put())),
          "QueryInterface(IDXGIDevice)");
    ComRef<IDXGIAdapter> adapter;
    Check(dxgi->GetAdapter(adapter.put()), "IDXGIDevice::GetAdapter");
    DXGI_ADAPTER_DESC desc{};
    Check(adapter->GetDesc(&desc), "IDXGIAdapter::GetDesc");
    // The adapter's identifier is stored as eight bytes, LowPart in 0 to 3 and HighPart in 4 to 7,
    // each in the machine's own byte order.
    std::memcpy(luid_.data(), &desc.AdapterLuid.LowPart, 4);
    std::memcpy(luid_.data() + 4, &desc.AdapterLuid.HighPart, 4);
  }

  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = static_cast<UINT>(width);
  desc.Height = static_cast<UINT>(height);
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc.Count = 1;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
  Check(device_->CreateTexture2D(&desc, nullptr, target_.put()), "CreateTexture2D(target)");
  Check(device_->CreateRenderTargetView(target_.get(), nullptr, targetView_.put()), "CreateRenderTargetView");
  // The same description serves for the staging texture, because CopyResource in read() needs both
  // to agree in size and format. A staging texture may have no bind flags.
  desc.Usage = D3D11_USAGE_STAGING;
  desc.BindFlags = 0;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  Check(device_->CreateTexture2D(&desc, nullptr, staging_.put()), "CreateTexture2D(staging)");

  using QuorShaderPrograms::Descriptor;
  using QuorShaderPrograms::Program;
  using QuorShaderPrograms::Stage;
  const auto vs = Descriptor(Program::PureTexture, Stage::Vertex);
  const auto ps = Descriptor(Program::PureTexture, Stage::Pixel);
  Check(device_->CreateVertexShader(vs.data(), vs.size(), nullptr, vertexShader_.put()), "CreateVertexShader");
  Check(device_->CreatePixelShader(ps.data(), ps.size(), nullptr, pixelShader_.put()), "CreatePixelShader");
  const D3D11_INPUT_ELEMENT_DESC elements[] = {
      {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"TEXCOORD", 1, DXGI_FORMAT_R32G32_FLOAT, 0, 20, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"TEXCOORD", 2, DXGI_FORMAT_R32G32_FLOAT, 0, 28, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"TEXCOORD", 3, DXGI_FORMAT_R32_FLOAT, 0, 36, D3D11_INPUT_PER_VERTEX_DATA, 0},
  };
  // Direct3D checks the layout against the input signature in the vertex shader's bytecode, hence
  // the second use of `vs`.
  Check(device_->CreateInputLayout(elements, 5, vs.data(), vs.size(), inputLayout_.put()), "CreateInputLayout");

  // The whole target: texture coordinate (0, 0) at the top-left corner.
  const Vertex quad[4] = {
      {{-1.f, -1.f, 0.f}, {0.f, 1.f}, {0.f, 1.f}, {0.f, 1.f}, 1.f},
      {{-1.f, 1.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}, 1.f},
      {{1.f, 1.f, 0.f}, {1.f, 0.f}, {1.f, 0.f}, {1.f, 0.f}, 1.f},
      {{1.f, -1.f, 0.f}, {1.f, 1.f}, {1.f, 1.f}, {1.f, 1.f}, 1.f},
  };
  // Two triangles sharing the diagonal from bottom left to top right: corners 0, 1, 2 and then 2,
  // 3, 0.
  const uint32_t order[6] = {0, 1, 2, 2, 3, 0};
  D3D11_BUFFER_DESC buffer{};
  // Immutable buffers must get their contents at creation and cannot be changed later. All three
  // buffers below reuse this description, with only size, bind flag and source data replaced.
  buffer.Usage = D3D11_USAGE_IMMUTABLE;
  buffer.ByteWidth = sizeof quad;
  buffer.BindFlags = D3D11_BIND_VERTEX_BUFFER;
  D3D11_SUBRESOURCE_DATA data{quad, 0, 0};
  Check(device_->CreateBuffer(&buffer, &data, vertices_.put()), "CreateBuffer(vertices)");
  buffer.ByteWidth = sizeof order;
  buffer.BindFlags = D3D11_BIND_INDEX_BUFFER;
  data.pSysMem = order;
  Check(device_->CreateBuffer(&buffer, &data, indices_.put()), "CreateBuffer(indices)");
  Constants constants{};
  // Indices 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, so both matrices are the identity
  // and the quad's corners are already clip-space positions.
  for (int i = 0; i < 4; ++i) constants.mvp[i * 5] = constants.model[i * 5] = 1.f;
  for (float& c : constants.color) c = 1.f;
  buffer.ByteWidth = sizeof constants;
  buffer.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
  data.pSysMem = &constants;
  Check(device_->CreateBuffer(&buffer, &data, constants_.put()), "CreateBuffer(constants)");

  D3D11_SAMPLER_DESC sampler{};
  // Eye images map 1:1 onto their half of the display: point sampling
  // gives the same pixels as linear filtering there, at less cost.
  sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
  sampler.AddressU = sampler.AddressV = sampler.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
  sampler.ComparisonFunc = D3D11_COMPARISON_NEVER;
  sampler.MaxLOD = D3D11_FLOAT32_MAX;
  Check(device_->CreateSamplerState(&sampler, sampler_.put()), "CreateSamplerState");

  D3D11_BLEND_DESC blend{};
  blend.RenderTarget[0].BlendEnable = FALSE;
  blend.RenderTarget[0].SrcBlend = D3D11_BLEND_ONE;
  blend.RenderTarget[0].DestBlend = D3D11_BLEND_ZERO;
  blend.RenderTarget[0].BlendOp = D3D11_BLEND_OP_ADD;
  blend.RenderTarget[0].SrcBlendAlpha = D3D11_BLEND_ONE;
  blend.RenderTarget[0].DestBlendAlpha = D3D11_BLEND_ZERO;
  blend.RenderTarget[0].BlendOpAlpha = D3D11_BLEND_OP_ADD;
  blend.RenderTarget[0].RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
  Check(device_->CreateBlendState(&blend, opaque_.put()), "CreateBlendState(opaque)");
  // Colour becomes source * a + target * (1 - a), and alpha a + target alpha * (1 - a). With a =
  // 0.25 over an opaque target the colour is a quarter source and three quarters target, and alpha
  // is 0.25 + 0.75 = 1, so the target stays opaque.
  blend.RenderTarget[0].BlendEnable = TRUE;
  blend.RenderTarget[0].SrcBlend = D3D11_BLEND_SRC_ALPHA;
  blend.RenderTarget[0].DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
  blend.RenderTarget[0].SrcBlendAlpha = D3D11_BLEND_ONE;
  blend.RenderTarget[0].DestBlendAlpha = D3D11_BLEND_INV_SRC_ALPHA;
  Check(device_->CreateBlendState(&blend, alphaBlend_.put()), "CreateBlendState(alpha)");

  D3D11_RASTERIZER_DESC raster{};
  raster.FillMode = D3D11_FILL_SOLID;
  raster.CullMode = D3D11_CULL_NONE;
  raster.DepthClipEnable = TRUE;
  Check(device_->CreateRasterizerState(&raster, rasterizer_.put()), "CreateRasterizerState");

  // The device draws nothing but the eye's quads: the pipeline is bound once.
  ID3D11RenderTargetView* target = targetView_.get();
  // What changes from draw to draw, the blend state and the source texture, is left to drawView.
  context_->OMSetRenderTargets(1, &target, nullptr);
  const UINT stride = sizeof(Vertex), offset = 0;
  ID3D11Buffer* vb = vertices_.get();
  context_->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
  context_->IASetIndexBuffer(indices_.get(), DXGI_FORMAT_R32_UINT, 0);
  context_->IASetInputLayout(inputLayout_.get());
  context_->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  context_->VSSetShader(vertexShader_.get(), nullptr, 0);
  ID3D11Buffer* cb = constants_.get();
  context_->VSSetConstantBuffers(0, 1, &cb);
  context_->PSSetShader(pixelShader_.get(), nullptr, 0);
  ID3D11SamplerState* samplerState = sampler_.get();
  context_->PSSetSamplers(0, 1, &samplerState);
  context_->RSSetState(rasterizer_.get());
  const D3D11_VIEWPORT viewport{0.f, 0.f, static_cast<float>(width_), static_cast<float>(height_), 0.f, 1.f};
  context_->RSSetViewports(1, &viewport);
}

EyeComposer::~EyeComposer() {
  copies_.clear();
  textures_.clear();
  // Unbinds everything the constructor bound, so that the context no longer holds references to
  // those objects when the members release theirs.
  if (context_) context_->ClearState();
}

// Starts a new image. The target otherwise keeps its contents, and each draw goes on top of what
// is there.
void EyeComposer::clear() {
  const float black[4] = {0.f, 0.f, 0.f, 1.f};
  context_->ClearRenderTargetView(targetView_.get(), black);
}

// Returns the cached texture for the handle or opens it now; null if that fails. Failures are not
// cached, so a handle that does not open yet is tried again on the next call. The pointer is good
// until retainOnly drops the handle.
EyeComposer::Opened* EyeComposer::open(uint64_t handle) {
  // Held through the opening as well, so two threads asking for the same new handle do not both
  // open it.
  std::lock_guard lock(texturesMutex_);
  if (auto it = textures_.find(handle); it != textures_.end()) return &it->second;
  Opened opened;
  HRESULT hr = device_->OpenSharedResource(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(handle)),
                                           __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(opened.texture.put()));
  if (FAILED(hr) || !opened.texture) return nullptr;
  if (FAILED(device_->CreateShaderResourceView(opened.texture.get(), nullptr, opened.view.put()))) return nullptr;
  return &textures_.emplace(handle, std::move(opened)).first->second;
}

// Also fills the cache on success, so a later draw of the same handle finds the texture already
// open.
bool EyeComposer::opens(uint64_t handle) { return open(handle) != nullptr; }

// Samples the client's texture itself, not a copy, so the caller has to keep the client from
// writing to it meanwhile. On false the target is unchanged.
bool EyeComposer::draw(uint64_t handle, bool blend) {
  Opened* source = open(handle);
  if (!source) return false;
  drawView(source->view.get(), blend);
  return true;
}

// Both handle and frame must match. If the key holds handle 7 at frame 41, asking for frame 42, or
// for frame 41 of handle 8, gives false and keepCopy copies again.
bool EyeComposer::holdsCopy(const std::string& key, uint64_t handle, uint64_t frame) const {
  auto it = copies_.find(key);
  return it != copies_.end() && it->second.handle == handle && it->second.frame == frame;
}

bool EyeComposer::keepCopy(uint64_t handle, uint64_t frame, const std::string& key) {
  if (holdsCopy(key, handle, frame)) return true;
  Opened* source = open(handle);
  if (!source) {
    // The older copy goes too; otherwise drawCopy would find the key and show an outdated image.
    copies_.erase(key);
    return false;
  }
  D3D11_TEXTURE2D_DESC desc{};
  source->texture->GetDesc(&desc);
  // Creates an empty entry for a new key, which is why the failure path below has to erase it
  // again.
  Copy& copy = copies_[key];
  if (copy.image.texture) {
    D3D11_TEXTURE2D_DESC have{};
    copy.image.texture->GetDesc(&have);
    // CopyResource needs equal sizes and formats. A client that goes from 1440x1600 to 1200x1300
    // therefore gets a fresh texture, while an unchanged one reuses its own.
    if (have.Width != desc.Width || have.Height != desc.Height || have.Format != desc.Format) copy = Copy{};
  }
  if (!copy.image.texture) {
    // Size, format, mip levels and sample count stay those of the source so that the copy is
    // possible; only sharing, other bindings and CPU access are removed.
    desc.MiscFlags = 0;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.CPUAccessFlags = 0;
    if (FAILED(device_->CreateTexture2D(&desc, nullptr, copy.image.texture.put())) ||
        FAILED(device_->CreateShaderResourceView(copy.image.texture.get(), nullptr, copy.image.view.put()))) {
      copies_.erase(key);
      return false;
    }
  }
  context_->CopyResource(copy.image.texture.get(), source->texture.get());
  // Noted only once the copy has been issued, so holdsCopy cannot match an entry whose texture was
  // made but not filled.
  copy.handle = handle;
  copy.frame = frame;
  return true;
}

// Draws whatever the key holds without checking its frame; keepCopy has to have succeeded for the
// wanted frame first.
bool EyeComposer::drawCopy(const std::string& key, bool blend) {
  auto it = copies_.find(key);
  if (it == copies_.end()) return false;
  drawView(it->second.image.view.get(), blend);
  return true;
}

void EyeComposer::drawView(ID3D11ShaderResourceView* view, bool blend) {
  // Neither blend state uses a blend factor, so these zeros have no effect on the result.
  const float factor[4] = {0.f, 0.f, 0.f, 0.f};
  context_->OMSetBlendState(blend ? alphaBlend_.get() : opaque_.get(), factor, D3D11_DEFAULT_SAMPLE_MASK);
  context_->PSSetShaderResources(0, 1, &view);
  context_->DrawIndexed(6, 0, 0);
  // Unbinding the view drops the context's reference to it; otherwise a texture erased by
  // retainOnly would stay alive until the next draw.
  ID3D11ShaderResourceView* none = nullptr;
  context_->PSSetShaderResources(0, 1, &none);
}

// Drops each opened texture and copy that the lists do not name and returns whether anything went.
// Duplicates in the lists do no harm, and empty lists clear both caches.
bool EyeComposer::retainOnly(const std::vector<uint64_t>& live, const std::vector<std::string>& liveKeys) {
  bool forgot = false;
  std::lock_guard lock(texturesMutex_);
  for (auto it = textures_.begin(); it != textures_.end();) {
    bool keep = false;
    for (uint64_t h : live) keep |= h == it->first;
    forgot |= !keep;
    it = keep ? std::next(it) : textures_.erase(it);
  }
  for (auto it = copies_.begin(); it != copies_.end();) {
    bool keep = false;
    for (const auto& k : liveKeys) keep |= k == it->first;
    forgot |= !keep;
    it = keep ? std::next(it) : copies_.erase(it);
  }
  return forgot;
}

// Counts opened client textures only, not the private copies.
size_t EyeComposer::cachedTextures() const {
  std::lock_guard lock(texturesMutex_);
  return textures_.size();
}

// `stride` is the distance in bytes between row starts in `out` and may exceed one row. At width
// 1440 a row is 5760 bytes, so a stride of 11520 leaves room for a second eye beside this one.
void EyeComposer::read(uint8_t* out, size_t stride) {
  context_->CopyResource(staging_.get(), target_.get());
  D3D11_MAPPED_SUBRESOURCE mapped{};
  // Mapping without the do-not-wait flag blocks until the GPU has finished the draws and the copy,
  // so the rows are complete when read.
  Check(context_->Map(staging_.get(), 0, D3D11_MAP_READ, 0, &mapped), "Map(staging)");
  const size_t row = static_cast<size_t>(width_) * 4;
  for (int y = 0; y < height_; ++y) {
    // Copied row by row because the driver chooses RowPitch and may pad rows beyond width * 4
    // bytes.
    std::memcpy(out + stride * static_cast<size_t>(y),
                static_cast<const uint8_t*>(mapped.pData) + static_cast<size_t>(mapped.RowPitch) * static_cast<size_t>(y), row);
  }
  context_->Unmap(staging_.get(), 0);
}

}  // namespace QuorCompositor
