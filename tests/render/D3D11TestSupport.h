// Shared by the Direct3D backend tests: the fixture with a host device, and
// small builders of meshes and images.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/core/IRenderingBackend.h"
#include "render/core/Vertex.h"
#include "render/image/Image.h"
#include "tests/render/D3DTestDevice.h"

namespace QuorTest {

std::string ErrorText(const std::function<void()>& action);

// A quad over the whole clip square at depth z, with the same coordinates in
// every vertex for the three channels (so a 1x1 or a texel-centre sample is
// the same everywhere) unless `spread` gives each corner the copy path's
// coordinates of the unit square.
struct QuadShape {
  float z = 0.0f;
  float red[2] = {0.5f, 0.5f};
  float green[2] = {0.5f, 0.5f};
  float blue[2] = {0.5f, 0.5f};
  float weight = 1.0f;
};
std::shared_ptr<Quor::IMesh> MakeQuad(Quor::IRenderingBackend& backend, const QuadShape& shape);

// An RGBA8 image of side x side pixels per layer, each layer of one colour.
Quor::Image SolidImage(const std::vector<uint32_t>& layerPixels, uint64_t side = 1);

// The compositor client's copy of one eye: `source` drawn through a quad of
// the given bounds into a new width x height render texture, shared with
// Write access where the system shares textures, between CacheState and
// RestoreState. Returns the render texture.
std::shared_ptr<Quor::IRenderTexture> CopyAsTheClient(Quor::IRenderingBackend& backend, ID3D11Texture2D* source,
                                                      int width, int height, float left, float top, float right,
                                                      float bottom, Quor::SharedTextureAccess access);

class D3DBackendTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // A backend adopting the host's device through a host texture.
  std::shared_ptr<Quor::IRenderingBackend> backendOnHost();
  ID3D11Texture2D* nativeOf(const std::shared_ptr<Quor::IRenderTexture>& texture);

  std::unique_ptr<D3D11TestDevice> host;
  Quor::ComPtr<ID3D11Texture2D> hostTexture;
};

}  // namespace QuorTest
