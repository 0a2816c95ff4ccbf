// The plug-in's table of layers: one entry per distinct layer description.
#pragma once

#include <cstdint>
#include <map>

#include "compositor/CompositorTypes.h"
#include "QuorUnityFuncs.h"

namespace Quor {

// Field-by-field order of layer descriptions; padding is never compared.
// Signed values ascend; for the flags, true comes before false.
struct LayerCreateInfoLess {
  bool operator()(const LayerCreateInfo& a, const LayerCreateInfo& b) const;
};

// The description as the table keeps it: each flag byte that is not 0 read
// as true (the host writes bytes, and C takes any of them but 0 for true),
// padding zeroed. Reads the host's flag bytes without loading them as bool.
LayerCreateInfo CanonicalLayerCreateInfo(const LayerCreateInfo& raw);

// What a layer description asks of the compositor: Auto blends every layer
// but the base layer, any unknown alpha mode blends.
CompositorLayerCreateInfo ToCompositorLayerCreateInfo(const LayerCreateInfo& info);

// The record the host fills through the setters. The submit record points at
// this record's own texture descriptors, so a PluginLayer never moves once
// made: the table's nodes stay put until the table is cleared.
struct PluginLayer {
  explicit PluginLayer(const LayerResult& result);
  PluginLayer(const PluginLayer&) = delete;
  PluginLayer& operator=(const PluginLayer&) = delete;

  Quor_DX11Texture left;
  Quor_DX11Texture right;
  LayerSubmitInfo submit;
  int32_t idealWidth = 0;
  int32_t idealHeight = 0;
};

using LayerTable = std::map<LayerCreateInfo, PluginLayer, LayerCreateInfoLess>;

}  // namespace Quor
