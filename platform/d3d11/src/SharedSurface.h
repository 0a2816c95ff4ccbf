// The memory of a texture shared between processes: a POSIX shared-memory
// object named from the texture's legacy shared handle,
// "/quor.d3d11.XXXXXXXX" (the handle in 8 upper-case hex digits), holding a
// 64-byte header and then the rows (docs/platform.md gives the layout).
//
// Lifetime: every process that holds the surface keeps a shared flock on its
// own descriptor of the object. Creating, opening and closing take a
// machine-wide lock (an exclusive flock of the /dev/shm directory); closing
// then probes the object with a non-blocking exclusive flock and unlinks the
// name when no holder is left. A holder that is killed loses its flock with
// its descriptors; the next create sweeps such orphans, and an open of one
// fails as a handle that names nothing.
#pragma once

#include <dxgi.h>

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <memory>

namespace QuorD3D11 {

struct SharedSurfaceHeader {
  std::uint32_t magic;  // kMagic, written last
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t format;  // DXGI_FORMAT
  std::uint32_t rowPitch;
  std::uint32_t version;     // 1
  std::uint32_t dataOffset;  // 64
  std::uint32_t bindFlags;   // the creator's D3D11_BIND_FLAG bits (informative)
  std::uint64_t dataSize;    // rowPitch * rows of blocks
  std::uint32_t creatorPid;  // informative
  // Counts the flushes that published rows (SharedSurface::publishes).
  std::uint32_t publishCount;
  std::uint8_t reserved[16];
};
static_assert(sizeof(SharedSurfaceHeader) == 64);

class SharedSurface {
 public:
  static constexpr std::uint32_t kMagic = 0x54443351;  // the bytes 'Q' '3' 'D' 'T'
  static constexpr std::uint32_t kVersion = 1;
  static constexpr std::size_t kHeaderSize = sizeof(SharedSurfaceHeader);

  // A new surface under a fresh handle, zeroed, its memory reserved.
  // E_OUTOFMEMORY when the system cannot reserve it.
  static HRESULT Create(std::uint32_t width, std::uint32_t height, DXGI_FORMAT format, std::uint32_t rowPitch,
                        std::uint32_t blockRows, std::uint32_t bindFlags, std::unique_ptr<SharedSurface>* out);
  // The surface of `handle`; E_INVALIDARG when the handle names nothing or
  // its memory does not hold a well-formed surface.
  static HRESULT Open(std::uint32_t handle, std::unique_ptr<SharedSurface>* out);
  // The object's name for a handle ("/quor.d3d11.0000ABCD").
  static void Name(std::uint32_t handle, char (&name)[32]);

  ~SharedSurface();
  SharedSurface(const SharedSurface&) = delete;
  SharedSurface& operator=(const SharedSurface&) = delete;

  std::uint32_t handle() const { return handle_; }
  // The header as created or as checked when opened: another process may
  // write the mapped one at any time, so it is never read again.
  const SharedSurfaceHeader& header() const { return header_; }
  std::uint8_t* rows() const { return static_cast<std::uint8_t*>(mapping_) + kHeaderSize; }
  std::uint32_t rowPitch() const { return header_.rowPitch; }
  // The mapped header's publish count, which every holder that writes the
  // rows increments after writing them, so that a holder can tell whether
  // the rows are still those it last wrote.
  std::atomic_ref<std::uint32_t> publishes() const {
    return std::atomic_ref<std::uint32_t>(static_cast<SharedSurfaceHeader*>(mapping_)->publishCount);
  }

 private:
  SharedSurface(std::uint32_t handle, int fd, void* mapping, std::size_t size, const SharedSurfaceHeader& header)
      : handle_(handle), fd_(fd), mapping_(mapping), size_(size), header_(header) {}

  std::uint32_t handle_;
  int fd_;
  void* mapping_;
  std::size_t size_;
  SharedSurfaceHeader header_;
};

}  // namespace QuorD3D11
