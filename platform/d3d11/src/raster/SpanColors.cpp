#include "SpanColors.h"

#include <cstdlib>

namespace QuorD3D11::Raster {

#if QUOR_RASTER_AVX2
bool RasterHasAvx2() {
  // QUOR_D3D11_RASTER_BASELINE=1 runs the baseline loops on any machine.
  static const bool has = __builtin_cpu_supports("avx2") && std::getenv("QUOR_D3D11_RASTER_BASELINE") == nullptr;
  return has;
}
#endif

}  // namespace QuorD3D11::Raster
