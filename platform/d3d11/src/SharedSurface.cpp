/*
 * Shares texture memory between processes through shared-memory objects whose names are built from
 * a 32-bit handle. Each holder keeps a shared flock on its own descriptor, which the kernel drops
 * when the process dies, so an exclusive attempt that succeeds shows that nobody is left. Create
 * sweeps abandoned objects, then reserves, maps and describes a new one; Open checks that
 * description before using it; the destructor removes the object after its last holder. All three
 * take the machine lock first.
 */
#include "SharedSurface.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include <d3d11.h>

#include "Formats.h"

namespace QuorD3D11 {
namespace {

constexpr char kPrefix[] = "quor.d3d11.";
// The machine-wide lock around create, open and close: an exclusive flock
// of the shared-memory directory itself, one open descriptor per
// acquisition, so a process that dies holding it releases it, every user
// can take it, and no lock file is left behind.
class MachineLock {
 public:
  // Not recursive: a second MachineLock in the same thread opens its own descriptor and would wait
  // forever. No SharedSurface may therefore be destroyed while one is held, and Create and Open
  // need an empty `out`.
  MachineLock() {
    fd_ = ::open("/dev/shm", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~MachineLock() {
    if (fd_ >= 0) ::close(fd_);  // releases the flock
  }
  MachineLock(const MachineLock&) = delete;
  MachineLock& operator=(const MachineLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Whether anybody still holds the object open at `fd`'s name. The caller
// holds the machine lock and no flock on `fd`.
bool Orphaned(int fd) {
  // A flock belongs to the open descriptor, so another holder's shared lock blocks this attempt
  // even within one process. LOCK_NB makes it fail at once instead of waiting for that holder.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    ::flock(fd, LOCK_UN);
    return true;
  }
  return false;
}

void UnlinkIfOrphaned(const char* name) {
  const int fd = ::shm_open(name, O_RDWR | O_CLOEXEC, 0);
  if (fd < 0) return;
  if (Orphaned(fd)) ::shm_unlink(name);
  ::close(fd);
}

bool IsSurfaceName(const char* entry) {
  if (std::strncmp(entry, kPrefix, sizeof(kPrefix) - 1) != 0) return false;
  const char* hex = entry + sizeof(kPrefix) - 1;
  // Returns at the first unfit character, the terminating zero included, so a short name is not
  // read past its end. Lower-case digits fail because Name writes upper case.
  for (int i = 0; i < 8; ++i) {
    const char c = hex[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return hex[8] == '\0';
}

// Removes surfaces whose holders all died without closing them.
void SweepOrphans() {
  DIR* dir = ::opendir("/dev/shm");
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsSurfaceName(entry->d_name)) continue;
    char name[300];
    std::snprintf(name, sizeof name, "/%s", entry->d_name);
    UnlinkIfOrphaned(name);
  }
  ::closedir(dir);
}

std::uint32_t FreshHandle() {
  for (;;) {
    std::uint32_t value = 0;
    // The fallback may repeat values; Create notices a name already in use and asks for another.
    if (::getrandom(&value, sizeof value, 0) != sizeof value) {
      value = static_cast<std::uint32_t>(::getpid()) * 2654435761u ^ static_cast<std::uint32_t>(::clock());
    }
    // Like the system's legacy handles: a multiple of 4, never 0.
    value = (value & 0x3FFFFFFCu) | 0x40000000u;
    // A raw 0x12345677 has become 0x52345674 by now, which Name turns into "/quor.d3d11.52345674".
    if (value != 0) return value;
  }
}

}  // namespace

void SharedSurface::Name(std::uint32_t handle, char (&name)[32]) {
  std::snprintf(name, sizeof name, "/%s%08X", kPrefix, handle);
}

HRESULT SharedSurface::Create(std::uint32_t width, std::uint32_t height, DXGI_FORMAT format, std::uint32_t rowPitch,
                              std::uint32_t blockRows, std::uint32_t bindFlags, std::unique_ptr<SharedSurface>* out) {
  MachineLock lock;
  if (!lock.held()) return E_FAIL;
  SweepOrphans();
  // Widened before multiplying: a pitch of 262144 with 16384 rows makes 2^32 bytes, which 32 bits
  // would hold as 0.
  const std::uint64_t dataSize = static_cast<std::uint64_t>(rowPitch) * blockRows;
  const std::size_t size = kHeaderSize + BufferStride(dataSize) + dataSize;
  for (int attempt = 0; attempt < 64; ++attempt) {
    const std::uint32_t handle = FreshHandle();
    char name[32];
    Name(handle, name);
    // O_EXCL makes a name in use fail with EEXIST. Until the shared flock below is taken, only the
    // machine lock keeps another process's sweep from removing the new object as an orphan.
    const int fd = ::shm_open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return E_FAIL;
    }
    ::fchmod(fd, 0666);
    // Reserve the memory now: a shortage fails here, never a later write.
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0 || ::posix_fallocate(fd, 0, static_cast<off_t>(size)) != 0 ||
        ::flock(fd, LOCK_SH) != 0) {
      ::shm_unlink(name);
      ::close(fd);
      return E_OUTOFMEMORY;
    }
    void* mapping = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapping == MAP_FAILED) {
      ::shm_unlink(name);
      ::close(fd);
      return E_OUTOFMEMORY;
    }
    auto* header = static_cast<SharedSurfaceHeader*>(mapping);
    header->width = width;
    header->height = height;
    header->format = static_cast<std::uint32_t>(format);
    header->rowPitch = rowPitch;
    header->version = kVersion;
    header->dataOffset = kHeaderSize;
    header->bindFlags = bindFlags;
    header->dataSize = dataSize;
    header->creatorPid = static_cast<std::uint32_t>(::getpid());
    header->bufferCount = kBuffers;
    // Initial data goes to the front after this: the back starts out stale.
    header->backSince = ~std::uint32_t{0};
    // The copy is taken before the mapping has its magic, so it gets its own. The shared magic is
    // stored last, with release order, so an Open that sees it also sees the fields above.
    SharedSurfaceHeader written = *header;
    written.magic = kMagic;
    std::atomic_ref<std::uint32_t>(header->magic).store(kMagic, std::memory_order_release);
    out->reset(new (std::nothrow) SharedSurface(handle, fd, mapping, size, written));
    if (!*out) {
      ::munmap(mapping, size);
      ::shm_unlink(name);
      ::close(fd);
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }
  return E_FAIL;
}

HRESULT SharedSurface::Open(std::uint32_t handle, std::unique_ptr<SharedSurface>* out) {
  if (handle == 0) return E_INVALIDARG;
  MachineLock lock;
  if (!lock.held()) return E_FAIL;
  char name[32];
  Name(handle, name);
  const int fd = ::shm_open(name, O_RDWR | O_CLOEXEC, 0);
  if (fd < 0) return E_INVALIDARG;
  // Has to run before this descriptor takes its shared lock, which the test would convert and then
  // drop.
  if (Orphaned(fd)) {
    ::shm_unlink(name);
    ::close(fd);
    return E_INVALIDARG;
  }
  struct stat st {};
  if (::flock(fd, LOCK_SH) != 0 || ::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(kHeaderSize)) {
    ::close(fd);
    return E_INVALIDARG;
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  void* mapping = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (mapping == MAP_FAILED) {
    ::close(fd);
    return E_INVALIDARG;
  }
  // Everything read below lies inside the `size` bytes just mapped.
  SharedSurfaceHeader header;
  // The checks and the constructor use this local copy, so a later write by another process cannot
  // change a value already checked.
  std::memcpy(&header, mapping, kHeaderSize);
  header.magic = std::atomic_ref<std::uint32_t>(static_cast<SharedSurfaceHeader*>(mapping)->magic)
                     .load(std::memory_order_acquire);
  const FormatInfo* format = FindFormat(static_cast<DXGI_FORMAT>(header.format));
  bool valid = header.magic == kMagic && header.version == kVersion && header.dataOffset == kHeaderSize &&
               format != nullptr && header.width >= 1 && header.width <= D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION &&
               header.height >= 1 && header.height <= D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION;
  // A second step because BlockRows and RowBytes need a known format. Comparing dataSize with the
  // space after the header first keeps the last subtraction from wrapping.
  if (valid) {
    const std::uint64_t rows = BlockRows(*format, header.height);
    valid = header.rowPitch >= RowBytes(*format, header.width) && header.dataSize == rows * header.rowPitch &&
            header.bufferCount == kBuffers && header.dataSize <= size - kHeaderSize &&
            BufferStride(header.dataSize) <= size - kHeaderSize - header.dataSize;
  }
  if (!valid) {
    ::munmap(mapping, size);
    ::close(fd);
    return E_INVALIDARG;
  }
  out->reset(new (std::nothrow) SharedSurface(handle, fd, mapping, size, header));
  if (!*out) {
    ::munmap(mapping, size);
    ::close(fd);
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

SharedSurface::~SharedSurface() {
  // Spans the close and the unlink, so that no Open can join between giving up the flock and
  // testing for other holders.
  MachineLock lock;
  ::munmap(mapping_, size_);
  ::close(fd_);  // gives up this holder's flock
  char name[32];
  Name(handle_, name);
  UnlinkIfOrphaned(name);
}

}  // namespace QuorD3D11
