/*
 * Evaluates one pixel of a built-in program in float: the interpolated coordinates choose the
 * samples, the program combines them, and the result is converted to 8.8 at the end. Skybox alone
 * leaves early with its sampled integers. SpanShader's generic mode calls this for each pixel.
 */
#include "PixelPrograms.h"

#include <cmath>

#include "ColorConversion.h"

namespace QuorD3D11::Raster {
namespace {

using QuorShaderPrograms::Program;

void SampleFloat(const TextureSampler& sampler, float u, float v, bool linear, float out[4]) {
  Texel88 texel;
  sampler.Sample(u, v, linear, texel);
  for (int c = 0; c < 4; ++c) {
    out[c] = From88(texel.c[c]);
  }
}

}  // namespace

void RunPixelProgram(Program program, const PixelInput& in, const TextureSampler& sampler, bool linear,
                     std::uint32_t out[4]) {
  float color[4] = {0, 0, 0, 0};
  float s[4];
  switch (program) {
    // Red, green and blue are sampled at three separate coordinates, then scaled by one shared
    // factor; alpha is fixed at 1.
    case Program::ChromaticAberration: {
      SampleFloat(sampler, in.t[0][0], in.t[0][1], linear, s);
      color[0] = s[0];
      SampleFloat(sampler, in.t[1][0], in.t[1][1], linear, s);
      color[1] = s[1];
      SampleFloat(sampler, in.t[2][0], in.t[2][1], linear, s);
      color[2] = s[2];
      for (int c = 0; c < 3; ++c) {
        color[c] *= in.t[3][0];
      }
      color[3] = 1.0f;
      break;
    }
    // The texel is already in 8.8, so it is passed on without a trip through float.
    case Program::Skybox: {
      Texel88 texel;
      sampler.SampleCube(in.t[0][0], in.t[0][1], in.t[0][2], linear, texel);
      for (int c = 0; c < 4; ++c) {
        out[c] = texel.c[c];
      }
      return;
    }
    case Program::PureTexture:
      SampleFloat(sampler, in.t[0][0], in.t[0][1], linear, s);
      for (int c = 0; c < 4; ++c) {
        color[c] = s[c] * in.t[1][c];
      }
      break;
    case Program::PureColor:
      for (int c = 0; c < 4; ++c) {
        color[c] = in.t[1][c];
      }
      break;
    case Program::Text:
      SampleFloat(sampler, in.t[0][0], in.t[0][1], linear, s);
      color[0] = in.t[1][0];
      color[1] = in.t[1][1];
      color[2] = in.t[1][2];
      // The texture's red channel serves as coverage and scales only alpha.
      color[3] = s[0] * in.t[1][3];
      break;
    case Program::Chaperone: {
      SampleFloat(sampler, in.t[0][0], in.t[0][1], linear, s);
      const float* w = in.t[1];
      const float length = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
      color[0] = s[0];
      color[1] = s[1];
      color[2] = s[2];
      // Alpha falls with the length of w, down to a floor of t[2][0]: length 0.4 gives 0.5, and
      // from 0.8 on only the floor is left.
      color[3] = std::fmax(1.0f - 1.25f * length, in.t[2][0]);
      break;
    }
  }
  for (int c = 0; c < 4; ++c) {
    out[c] = FloatTo88(color[c]);
  }
}

}  // namespace QuorD3D11::Raster
