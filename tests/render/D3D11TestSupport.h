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
