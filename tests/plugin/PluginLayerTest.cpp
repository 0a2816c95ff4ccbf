/*
 * Checks how layers are described, looked up and prepared for submission. A LayerCreateInfo serves
 * as the table key, ordered field by field, and is also translated into the compositor's settings.
 * The table entry is built from the compositor's LayerResult and holds the textures together with
 * a submit record that points at them. Those pointers are why an entry must stay at its address
 * while others are added.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "plugin/PluginLayer.h"

namespace {

using Quor::LayerCreateInfoLess;
using Quor::PluginLayer;

// The memset clears the padding bytes as well, which assigning the members would not do. The three
// bool arguments are stored in the disable fields, so true means switched off.
LayerCreateInfo Info(int32_t type, bool timeWarp, int32_t alpha, bool fading, bool distortion) {
  LayerCreateInfo info;
  std::memset(&info, 0, sizeof info);
  info.type = type;
  info.disableTimeWarp = timeWarp;
  info.alphaMode = alpha;
  info.disableFading = fading;
  info.disableDistortion = distortion;
  return info;
}

TEST(LayerCreateInfoOrder, FirstDifferingFieldDecides) {
  // In each row, all fields after the deciding one favour the opposite order, so comparing them
  // too early fails. Compared as unsigned, -65536 and -1 would become huge and sort last.
  struct Case {
    LayerCreateInfo lower, higher;
  } cases[] = {
      {Info(-65536, false, 2, false, false), Info(0, true, 0, true, true)},  // signed type first
      {Info(0, true, 2, false, false), Info(0, false, 0, true, true)},       // disableTimeWarp: true first
      {Info(0, true, -1, false, false), Info(0, true, 0, true, true)},       // alphaMode signed
      {Info(0, true, 0, true, false), Info(0, true, 0, false, true)},        // disableFading: true first
      {Info(0, true, 0, true, true), Info(0, true, 0, true, false)},         // disableDistortion: true first
  };
  LayerCreateInfoLess less;
  for (const auto& c : cases) {
    EXPECT_TRUE(less(c.lower, c.higher));
    // The reverse must be false as well, since an ordered container needs a strict order in which
    // two keys cannot each precede the other.
    EXPECT_FALSE(less(c.higher, c.lower));
  }
}

TEST(LayerCreateInfoOrder, PaddingIsNeverCompared) {
  LayerCreateInfo a = Info(65536, true, 1, false, true);
  LayerCreateInfo b;
  std::memset(&b, 0xAB, sizeof b);  // garbage in the padding bytes
  b.type = a.type;
  b.disableTimeWarp = a.disableTimeWarp;
  b.alphaMode = a.alphaMode;
  b.disableFading = a.disableFading;
  b.disableDistortion = a.disableDistortion;
  Quor::LayerTable table;
  table.try_emplace(a, Quor::LayerResult{1, 10, 20});
  // a and b now agree in all five fields and differ only in padding, so a bytewise comparison
  // would miss the entry.
  EXPECT_NE(table.find(b), table.end());
}

TEST(LayerCreateInfoToCompositor, BlendingFollowsAlphaMode) {
  // Only alphaMode 0 looks at the type: type 0 turns blending off, the two overlay types keep it
  // on. Mode 1 turns it off, and every other value listed, negative ones included, keeps it on.
  struct Case {
    int32_t type, alphaMode;
    bool disableBlending;
  } cases[] = {
      {0, 0, true},        // Auto, base layer: opaque
      {65536, 0, false},   // Auto, overlay: blended
      {131072, 0, false},  // Auto, diagnostic: blended
      {65536, 1, true},    // Opaque
      {0, 2, false},       // Blended
      {0, 7, false},       // unknown mode: blended
      {0, -1, false},
  };
  for (const auto& c : cases) {
    auto settings = Quor::ToCompositorLayerCreateInfo(Info(c.type, false, c.alphaMode, false, false));
    EXPECT_EQ(settings.disableBlending, c.disableBlending) << "type " << c.type << " alphaMode " << c.alphaMode;
    EXPECT_EQ(settings.clientType, c.type);
  }
  auto flags = Quor::ToCompositorLayerCreateInfo(Info(0, true, 0, true, false));
  EXPECT_TRUE(flags.disableTimeWarp);
  EXPECT_TRUE(flags.disableFading);
  EXPECT_FALSE(flags.disableDistortion);
}

TEST(PluginLayerRecord, SubmitRecordPointsIntoItsOwnLayer) {
  Quor::LayerTable table;
  // The entry is constructed inside the table. A record copied there afterwards member by member
  // would still point at the textures of its source.
  auto [it, inserted] = table.try_emplace(Info(0, false, 0, false, false), Quor::LayerResult{3, 1440, 1600});
  PluginLayer& layer = it->second;
  EXPECT_EQ(layer.submit.layerId, 3);
  EXPECT_EQ(layer.idealWidth, 1440);
  EXPECT_EQ(layer.idealHeight, 1600);
  EXPECT_EQ(layer.submit.left.texture, &layer.left);
  EXPECT_EQ(layer.submit.right.texture, &layer.right);
  EXPECT_EQ(layer.left.graphicsAPI, 0);
  EXPECT_EQ(layer.left.texture, nullptr);
  // Both eyes cover the full texture, with top at 1 and bottom at 0, so the vertical direction is
  // reversed.
  for (const auto* eye : {&layer.submit.left, &layer.submit.right}) {
    EXPECT_EQ(eye->bounds.left, 0.0f);
    EXPECT_EQ(eye->bounds.top, 1.0f);
    EXPECT_EQ(eye->bounds.right, 1.0f);
    EXPECT_EQ(eye->bounds.bottom, 0.0f);
  }
  // Other entries never move the first one.
  for (int32_t type = 1; type < 50; ++type) table.try_emplace(Info(type, false, 0, false, false), Quor::LayerResult{type + 10, 1, 1});
  // The added types 1 to 49 sort after 0, so begin() is still the first entry. A container that
  // relocated its elements would leave both the layer reference and the stored pointer dangling.
  EXPECT_EQ(layer.submit.left.texture, &table.begin()->second.left);
}

}  // namespace
