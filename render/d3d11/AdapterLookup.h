// Finding the DXGI adapter with a given LUID.
#pragma once

#include <dxgi.h>

#include "render/core/AdapterId.h"
#include "render/d3d11/ComPtr.h"

namespace Quor {

// Empty, after a log line, when no adapter has the id or the search failed;
// never throws.
ComPtr<IDXGIAdapter> FindAdapter(AdapterId id) noexcept;

}  // namespace Quor
