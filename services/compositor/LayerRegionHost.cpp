/*
 * Creates or joins a named, pagefile-backed mapping and keeps it and its view until destruction.
 */
#include "services/compositor/LayerRegionHost.h"

#include <stdexcept>

namespace QuorCompositor {

LayerRegionHost::LayerRegionHost(const std::string& guid, int idealWidth, int idealHeight) : name_(NameFor(guid)) {
  mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                static_cast<DWORD>(Quor::kLayerRegionSize), name_.c_str());
  // Read before any other call can overwrite it: success also sets the last error, to
  // ERROR_ALREADY_EXISTS when the mapping was there.
  const DWORD error = GetLastError();
  if (!mapping_) throw std::runtime_error("CreateFileMapping " + name_ + " failed: " + std::to_string(error));
  joined_ = error == ERROR_ALREADY_EXISTS;
  void* view = MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, Quor::kLayerRegionSize);
  if (!view) {
    const DWORD mapError = GetLastError();
    // The destructor does not run when the constructor throws, so the handle is closed here.
    CloseHandle(mapping_);
    throw std::runtime_error("MapViewOfFile " + name_ + " failed: " + std::to_string(mapError));
  }
  view_ = static_cast<Quor::LayerRegion*>(view);
  // A new mapping starts zeroed, so its size must be filled in.
  if (!joined_ || view_->idealWidth < 1 || view_->idealHeight < 1) {
    view_->idealWidth = idealWidth;
    view_->idealHeight = idealHeight;
  }
}

LayerRegionHost::~LayerRegionHost() {
  if (view_) UnmapViewOfFile(view_);
  if (mapping_) CloseHandle(mapping_);
}

}  // namespace QuorCompositor
