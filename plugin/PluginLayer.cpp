/*
 * Turns a host's layer description into a table key and into compositor settings, and builds the
 * record kept for the layer. The key is made canonical before lookup; on a miss it is converted
 * for the compositor, whose result constructs the PluginLayer.
 */
#include "plugin/PluginLayer.h"

#include <cstddef>
#include <cstring>
#include <tuple>

namespace Quor {

namespace {
// Flags sort true first, so compare their negations.
auto OrderKey(const LayerCreateInfo& info) {
  // A later field counts only when the earlier ones tie; descriptions equal in all five share one
  // entry.
  return std::make_tuple(info.type, !info.disableTimeWarp, info.alphaMode, !info.disableFading, !info.disableDistortion);
}
}  // namespace

bool LayerCreateInfoLess::operator()(const LayerCreateInfo& a, const LayerCreateInfo& b) const {
  return OrderKey(a) < OrderKey(b);
}

LayerCreateInfo CanonicalLayerCreateInfo(const LayerCreateInfo& raw) {
  unsigned char bytes[sizeof(LayerCreateInfo)];
  std::memcpy(bytes, &raw, sizeof bytes);
  LayerCreateInfo info;
  std::memset(&info, 0, sizeof info);
  std::memcpy(&info.type, bytes + offsetof(LayerCreateInfo, type), sizeof info.type);
  std::memcpy(&info.alphaMode, bytes + offsetof(LayerCreateInfo, alphaMode), sizeof info.alphaMode);
  // Loading a bool whose byte is 2 would be undefined; tested as a byte, 2 becomes true and
  // matches a key sent with 1.
  info.disableTimeWarp = bytes[offsetof(LayerCreateInfo, disableTimeWarp)] != 0;
  info.disableFading = bytes[offsetof(LayerCreateInfo, disableFading)] != 0;
  info.disableDistortion = bytes[offsetof(LayerCreateInfo, disableDistortion)] != 0;
  return info;
}

CompositorLayerCreateInfo ToCompositorLayerCreateInfo(const LayerCreateInfo& info) {
  CompositorLayerCreateInfo settings;
  settings.clientType = info.type;
  settings.disableTimeWarp = info.disableTimeWarp;
  settings.disableFading = info.disableFading;
  settings.disableDistortion = info.disableDistortion;
  switch (info.alphaMode) {
    case 0:  // Auto: only the base layer is opaque
      // Type 0 turns blending off, type 1 leaves it on.
      settings.disableBlending = info.type == 0;
      break;
    case 1:  // Opaque
      settings.disableBlending = true;
      break;
    default:  // Blended, and any value the host should not have sent
      settings.disableBlending = false;
      break;
  }
  return settings;
}

PluginLayer::PluginLayer(const LayerResult& result) : idealWidth(result.idealWidth), idealHeight(result.idealHeight) {
  submit.layerId = result.layerId;
  // Points at the member, so a texture set later reaches the next submit without touching this
  // record.
  submit.left.texture = &left;
  submit.right.texture = &right;
}

}  // namespace Quor
