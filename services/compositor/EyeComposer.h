// One eye of the display image, through a Direct3D 11 device of its own: a
// render target of the eye's size, the built-in texture program, a
// full-target quad, an opaque and an alpha-blend state, the client textures
// opened by their shared handles (cached by handle) and the compositor's own
// copies of blended layers' images. Each eye has its own device so that the
// two eyes are drawn at once: a device's context serves one thread at a time.
//
// `opens` may be called from any thread; everything else from one thread at
// a time (the eye's ComposeThread, or the refresh's own thread while that
// thread is idle).
#pragma once

#include <d3d11.h>

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "services/compositor/ComRef.h"

namespace QuorCompositor {

class EyeComposer {
 public:
  // Throws std::runtime_error naming the failing call and its HRESULT.
  EyeComposer(int width, int height);
  ~EyeComposer();
  EyeComposer(const EyeComposer&) = delete;
  EyeComposer& operator=(const EyeComposer&) = delete;

  // The LUID of the device's adapter: LowPart then HighPart, 8 bytes.
  std::array<uint8_t, 8> adapterLuid() const { return luid_; }

  // Fills the eye with opaque black.
  void clear();
  // True when `handle` names a texture this device can open (opened and
  // cached on the way).
  bool opens(uint64_t handle);
  // Draws the shared texture `handle` over the whole eye. False when the
  // handle names no texture this device can open.
  bool draw(uint64_t handle, bool blend);
  // Makes the copy kept under `key` hold frame `frame` of the shared texture
  // `handle`: copied only when it holds something else (a copy moves memory
  // at copy speed; a blended draw takes far longer, and must not keep the
  // client's flip waiting). False when the handle names no texture this
  // device can open, or the copy cannot be made.
  bool keepCopy(uint64_t handle, uint64_t frame, const std::string& key);
  // Whether the copy under `key` holds frame `frame` of `handle`.
  bool holdsCopy(const std::string& key, uint64_t handle, uint64_t frame) const;
  // Draws the copy kept under `key` over the whole eye; false without one.
  bool drawCopy(const std::string& key, bool blend);
  // Forgets cached textures whose handle is not in `live`, and copies whose
  // key is not in `liveKeys`; true when it forgot anything.
  bool retainOnly(const std::vector<uint64_t>& live, const std::vector<std::string>& liveKeys);
  size_t cachedTextures() const;

  // The eye's image as tightly packed RGBA rows, top row first, each written
  // `stride` bytes after the one before it.
  void read(uint8_t* out, size_t stride);

 private:
  struct Opened {
    ComRef<ID3D11Texture2D> texture;
    ComRef<ID3D11ShaderResourceView> view;
  };
  struct Copy {
    Opened image;
    uint64_t handle = 0;
    uint64_t frame = 0;
  };
  Opened* open(uint64_t handle);
  void drawView(ID3D11ShaderResourceView* view, bool blend);

  int width_;
  int height_;
  std::array<uint8_t, 8> luid_{};
  ComRef<ID3D11Device> device_;
  ComRef<ID3D11DeviceContext> context_;
  ComRef<ID3D11Texture2D> target_;
  ComRef<ID3D11RenderTargetView> targetView_;
  ComRef<ID3D11Texture2D> staging_;
  ComRef<ID3D11VertexShader> vertexShader_;
  ComRef<ID3D11PixelShader> pixelShader_;
  ComRef<ID3D11InputLayout> inputLayout_;
  ComRef<ID3D11Buffer> vertices_;
  ComRef<ID3D11Buffer> indices_;
  ComRef<ID3D11Buffer> constants_;
  ComRef<ID3D11SamplerState> sampler_;
  ComRef<ID3D11BlendState> opaque_;
  ComRef<ID3D11BlendState> alphaBlend_;
  ComRef<ID3D11RasterizerState> rasterizer_;
  // Guards the map only (an entry, once made, stays until retainOnly, which
  // runs while no draw does); never held across a draw.
  mutable std::mutex texturesMutex_;
  std::map<uint64_t, Opened> textures_;
  std::map<std::string, Copy> copies_;
};

}  // namespace QuorCompositor
