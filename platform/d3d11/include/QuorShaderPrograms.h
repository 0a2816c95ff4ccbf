// Shader "blobs" of the software Direct3D 11 device.
//
// The software device runs a fixed set of built-in programs instead of
// compiled bytecode. A blob handed to CreateVertexShader, CreatePixelShader or
// CreateInputLayout is a 16-byte descriptor that names one of them:
//
//   offset  size  field
//        0     4  magic    0x44505351 (the bytes 'Q' 'S' 'P' 'D')
//        4     4  version  1
//        8     4  program  QuorShaderPrograms::Program (the module's shader
//                          kinds: ChromaticAberration 0, Skybox 1,
//                          PureTexture 2, PureColor 3, Text 4, Chaperone 5)
//       12     4  stage    QuorShaderPrograms::Stage (Vertex 1, Pixel 2)
//
// All fields are little-endian 32-bit unsigned integers. The device refuses a
// blob of another size, magic or version, an unknown program, or a stage that
// does not match the call (a pixel descriptor given to CreateVertexShader) with
// E_INVALIDARG. Any program (the module, the host and compositor stand-ins,
// tests) builds descriptors with Descriptor() below; the bytes are the whole
// format, so a peer written in another language can build them too.
//
// Every vertex program reads the entity constants at vertex constant slot 0
// (144 bytes: mvp at 0, model at 64, colour at 128; the 16 floats of each
// matrix are its rows, so row r is floats 4r..4r+3) and vertices of the
// 40-byte five-element layout (POSITION float3, TEXCOORD0..2 float2,
// TEXCOORD3 float). Pixel programs sample the texture and sampler at pixel
// slot 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace QuorShaderPrograms {

enum class Program : std::uint32_t {
  ChromaticAberration = 0,
  Skybox = 1,
  PureTexture = 2,
  PureColor = 3,
  Text = 4,
  Chaperone = 5,
};
inline constexpr std::uint32_t ProgramCount = 6;

enum class Stage : std::uint32_t {
  Vertex = 1,
  Pixel = 2,
};

inline constexpr std::uint32_t DescriptorMagic = 0x44505351u;  // "QSPD"
inline constexpr std::uint32_t DescriptorVersion = 1;
inline constexpr std::size_t DescriptorSize = 16;

using DescriptorBytes = std::array<std::uint8_t, DescriptorSize>;

// The descriptor of one program stage, as the bytes to pass as a blob.
constexpr DescriptorBytes Descriptor(Program program, Stage stage) {
  DescriptorBytes bytes{};
  const std::uint32_t fields[4] = {DescriptorMagic, DescriptorVersion, static_cast<std::uint32_t>(program),
                                   static_cast<std::uint32_t>(stage)};
  for (std::size_t f = 0; f < 4; ++f) {
    for (std::size_t b = 0; b < 4; ++b) {
      bytes[f * 4 + b] = static_cast<std::uint8_t>(fields[f] >> (8 * b));
    }
  }
  return bytes;
}

struct ParsedDescriptor {
  Program program;
  Stage stage;
};

// Reads a blob; empty for anything that is not a valid descriptor.
inline std::optional<ParsedDescriptor> ParseDescriptor(const void* blob, std::size_t size) {
  if (blob == nullptr || size != DescriptorSize) {
    return std::nullopt;
  }
  std::uint8_t bytes[DescriptorSize];
  std::memcpy(bytes, blob, DescriptorSize);
  std::uint32_t fields[4];
  for (std::size_t f = 0; f < 4; ++f) {
    fields[f] = static_cast<std::uint32_t>(bytes[f * 4]) | static_cast<std::uint32_t>(bytes[f * 4 + 1]) << 8 |
                static_cast<std::uint32_t>(bytes[f * 4 + 2]) << 16 | static_cast<std::uint32_t>(bytes[f * 4 + 3]) << 24;
  }
  if (fields[0] != DescriptorMagic || fields[1] != DescriptorVersion || fields[2] >= ProgramCount ||
      (fields[3] != static_cast<std::uint32_t>(Stage::Vertex) && fields[3] != static_cast<std::uint32_t>(Stage::Pixel))) {
    return std::nullopt;
  }
  return ParsedDescriptor{static_cast<Program>(fields[2]), static_cast<Stage>(fields[3])};
}

}  // namespace QuorShaderPrograms
