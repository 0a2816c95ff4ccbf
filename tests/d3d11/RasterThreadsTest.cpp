// Draws from several threads at once, each large enough to be split into
// tiles on the worker pool: every draw must come back complete and alone in
// its own target (run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/d3d11/RasterTestSupport.h"

namespace QuorD3D11::RasterTest {
namespace {

TEST(RasterThreads, ConcurrentLargeDrawsEachFinishTheirOwnTarget) {
  constexpr int Threads = 4;
  constexpr int Rounds = 5;
  Image texture(256, 256);
  for (std::uint32_t y = 0; y < 256; ++y) {
    for (std::uint32_t x = 0; x < 256; ++x) {
      texture.Set(x, y, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 9, 255);
    }
  }
  std::vector<int> failures(Threads, 0);
  std::vector<std::thread> threads;
  for (int n = 0; n < Threads; ++n) {
    threads.emplace_back([&, n] {
      for (int round = 0; round < Rounds; ++round) {
        // 1:1 copies of the texture, alternating with a tinted general draw.
        Image target(256, 256);
        Scene scene(Program::PureTexture, target);
        scene.SetTexture(texture);
        const bool tinted = (round + n) % 2 == 1;
        scene.constants.color[0] = tinted ? 0.5f : 1.0f;
        scene.AddQuad(-1, -1, 1, 1, 0, 0, 1, 1);
        scene.Draw();
        for (std::uint32_t y = 0; y < 256; ++y) {
          for (std::uint32_t x = 0; x < 256; ++x) {
            const std::uint8_t* p = target.At(x, y);
            const int red = tinted ? (x + 1) / 2 : x;  // 0.5 * x, rounded half up
            if (std::abs(p[0] - red) > 1 || p[1] != y || p[2] != 9 || p[3] != 255) {
              ++failures[n];
            }
          }
        }
      }
    });
  }
  for (std::thread& t : threads) {
    t.join();
  }
  for (int n = 0; n < Threads; ++n) {
    EXPECT_EQ(failures[n], 0) << "thread " << n;
  }
}

}  // namespace
}  // namespace QuorD3D11::RasterTest
