// The display image and everything drawn into it, through Direct3D 11: a
// render target twice the eye width (left eye | right eye), the built-in
// texture program, a full-target quad, an opaque and an alpha-blend state,
// and the client textures opened by their shared handles (cached by handle).
#pragma once

#include <d3d11.h>
#include <d3d11_1.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "services/compositor/ComRef.h"

namespace QuorCompositor {

class Composer {
 public:
  // Throws std::runtime_error naming the failing call and its HRESULT.
  Composer(int eyeWidth, int eyeHeight);
  ~Composer();
  Composer(const Composer&) = delete;
  Composer& operator=(const Composer&) = delete;

  // The LUID of the device's adapter: LowPart then HighPart, 8 bytes.
  std::array<uint8_t, 8> adapterLuid() const { return luid_; }

  // Starts a refresh of the display image: each eye is opaque black unless
  // an opaque draw covers it. The clear itself waits for the first blended
  // draw into the eye (or the read of the display), so that an eye an opaque
  // layer covers is not written twice.
  void begin();
  // Draws the shared texture `handle` into the eye's half (0 left, 1 right).
  // False when the handle names no texture this device can open.
  bool drawEye(uint64_t handle, int eye, bool blend);
  // Copies the shared texture `handle` into a texture of the compositor's own
  // kept under `key` (a copy moves memory at copy speed; a blended draw takes
  // far longer, and must not keep the client's flip waiting). False when the
  // handle names no texture this device can open.
  bool keepCopy(uint64_t handle, const std::string& key);
  // Draws the copy kept under `key` into the eye's half; false without one.
  bool drawCopy(const std::string& key, int eye, bool blend);
  // Forgets cached textures whose handle is not in `live`, and copies whose
  // key is not in `liveKeys`.
  void retainOnly(const std::vector<uint64_t>& live, const std::vector<std::string>& liveKeys);
  size_t cachedTextures() const { return textures_.size(); }

  // The display image as tightly packed RGBA rows, top row first.
  std::vector<uint8_t> readDisplay();
  int displayWidth() const { return 2 * eyeWidth_; }
  int displayHeight() const { return eyeHeight_; }

 private:
  struct Opened {
    ComRef<ID3D11Texture2D> texture;
    ComRef<ID3D11ShaderResourceView> view;
  };
  Opened* open(uint64_t handle);
  void draw(ID3D11ShaderResourceView* view, int eye, bool blend);
  void clearEye(int eye);

  int eyeWidth_;
  int eyeHeight_;
  std::array<uint8_t, 8> luid_{};
  ComRef<ID3D11Device> device_;
  ComRef<ID3D11DeviceContext> context_;
  ComRef<ID3D11DeviceContext1> context1_;  // clears one eye; null: whole-image clears
  bool clearPending_[2] = {false, false};
  ComRef<ID3D11Texture2D> display_;
  ComRef<ID3D11RenderTargetView> displayTarget_;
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
  std::map<uint64_t, Opened> textures_;
  std::map<std::string, Opened> copies_;
};

}  // namespace QuorCompositor
