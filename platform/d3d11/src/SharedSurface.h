// The memory of a texture shared between processes: a POSIX shared-memory
// object named from the texture's legacy shared handle,
// "/quor.d3d11.XXXXXXXX" (the handle in 8 upper-case hex digits), holding a
// 64-byte header and then two buffers of rows (docs/platform.md gives the
// layout). Other holders read the front buffer, which the header names; a
// writer draws into the other one, which only its own device reads, and its
// flush publishes it by naming it the front. So a write is never seen before
// the flush, and publishing copies nothing.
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
  std::uint32_t version;     // 2
  std::uint32_t dataOffset;  // 64: buffer 0's rows
  std::uint32_t bindFlags;   // the creator's D3D11_BIND_FLAG bits (informative)
  std::uint64_t dataSize;    // of one buffer: rowPitch * rows of blocks
  std::uint32_t creatorPid;  // informative
  // Counts the flushes that published rows (SharedSurface::publishes).
  std::uint32_t publishCount;
  std::uint32_t front;        // the buffer other holders read (its low bit)
  std::uint32_t bufferCount;  // 2
  // The publish count when a writer last brought the back buffer up to
  // date or took it over whole, and that writer's pid (SharedSurface::backSince).
  std::uint32_t backSince;
  std::uint32_t backWriterPid;
};
static_assert(sizeof(SharedSurfaceHeader) == 64);

class SharedSurface {
 public:
  static constexpr std::uint32_t kMagic = 0x54443351;  // the bytes 'Q' '3' 'D' 'T'
  static constexpr std::uint32_t kVersion = 2;
  static constexpr std::uint32_t kBuffers = 2;
  static constexpr std::size_t kHeaderSize = sizeof(SharedSurfaceHeader);
  // From one buffer's rows to the next: the rows rounded up to 64 bytes.
  static constexpr std::uint64_t BufferStride(std::uint64_t dataSize) { return (dataSize + 63) & ~std::uint64_t{63}; }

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
  // Buffer `index` (0 or 1).
  std::uint8_t* rows(std::uint32_t index) const {
    return static_cast<std::uint8_t*>(mapping_) + kHeaderSize + (index & 1) * BufferStride(header_.dataSize);
  }
  // The buffer other holders read now. Another process may write the word
  // at any time: only its low bit counts, so any value names a buffer.
  std::uint32_t frontIndex() const { return word(&SharedSurfaceHeader::front).load(std::memory_order_acquire) & 1; }
  std::uint8_t* frontRows() const { return rows(frontIndex()); }
  std::uint32_t rowPitch() const { return header_.rowPitch; }
  // The mapped header's publish count, which every holder that writes the
  // rows increments after publishing them, so that a holder can tell whether
  // the buffers changed since it last looked.
  std::atomic_ref<std::uint32_t> publishes() const { return word(&SharedSurfaceHeader::publishCount); }
  std::atomic_ref<std::uint32_t> front() const { return word(&SharedSurfaceHeader::front); }
  // Equal to publishes() while a writer of the process backWriter() names
  // has unflushed writes in the back buffer: another writer of that process
  // then joins them rather than copy the front over them.
  std::atomic_ref<std::uint32_t> backSince() const { return word(&SharedSurfaceHeader::backSince); }
  std::atomic_ref<std::uint32_t> backWriter() const { return word(&SharedSurfaceHeader::backWriterPid); }

 private:
  std::atomic_ref<std::uint32_t> word(std::uint32_t SharedSurfaceHeader::*field) const {
    return std::atomic_ref<std::uint32_t>(static_cast<SharedSurfaceHeader*>(mapping_)->*field);
  }

  SharedSurface(std::uint32_t handle, int fd, void* mapping, std::size_t size, const SharedSurfaceHeader& header)
      : handle_(handle), fd_(fd), mapping_(mapping), size_(size), header_(header) {}

  std::uint32_t handle_;
  int fd_;
  void* mapping_;
  std::size_t size_;
  SharedSurfaceHeader header_;
};

}  // namespace QuorD3D11
