/*
 * Reads the command line into GlHostOptions and plays the engine from them. RunGlHost makes the
 * context current first, since every OpenGL call after it needs one on this thread, then waits for
 * the compositor client and creates one layer. The layer's ideal size fixes the size of the scene,
 * the pixel buffer and both eye textures. Each frame is drawn in memory, uploaded, submitted and
 * followed by a wait whose pose the next frame uses. The exit status is 0 when no submission
 * failed, 1 when the connection or the layer failed, and 3 when some submission failed.
 */
#include "tools/glhost/GlHostRunner.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "common/Pose.h"
#include "compositor/ICompositorClient.h"
#include "render/core/TextureDescriptors.h"
#include "render/gl/GlLoader.h"
#include "tools/glhost/GlHostContext.h"
#include "tools/host/TestScene.h"

namespace QuorGlHost {
namespace gl = Quor::gl;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kReportedErrors = 5;  // the first few failed submissions get a line each

// stod stops at the first character it can't use, so the whole text must have been consumed: "5s"
// uses 1 of 2 characters and is refused. Text with no number, or one out of range, makes stod
// throw, which also ends as nullopt.
std::optional<double> PositiveNumber(const std::string& text) {
  try {
    size_t used = 0;
    const double value = std::stod(text, &used);
    if (used == text.size() && value > 0) return value;
  } catch (...) {
  }
  return std::nullopt;
}

// One eye's texture, with storage of the eye's size; left bound.
gl::GLuint MakeEyeTexture(int width, int height) {
  gl::GLuint name = 0;
  gl::glGenTextures(1, &name);
  gl::glBindTexture(gl::TEXTURE_2D, name);
  // The default minifying filter needs mipmaps. With level 0 alone the texture would count as
  // incomplete.
  gl::glTexParameteri(gl::TEXTURE_2D, gl::TEXTURE_MIN_FILTER, gl::LINEAR);
  gl::glTexParameteri(gl::TEXTURE_2D, gl::TEXTURE_MAG_FILTER, gl::LINEAR);
  gl::glTexImage2D(gl::TEXTURE_2D, 0, gl::RGBA, width, height, 0, gl::RGBA, gl::UNSIGNED_BYTE, nullptr);
  return name;
}

}  // namespace

const char* GlHostUsage() {
  return "Usage: quor-gl-host [options]\n"
         "Plays an OpenGL engine: makes a hidden window and a WGL context, draws the\n"
         "test scene into one OpenGL texture per eye and submits both to quor-compositor\n"
         "through the module's compositor client (Quor_GLTexture), one base layer,\n"
         "waiting for the render pose between frames. The configuration file of the\n"
         "C: drive (QUOR_DRIVE_C) names the compositor's port.\n"
         "\n"
         "  --frames N       stop after N frames\n"
         "  --seconds S      stop after S seconds (default 5 when neither is given)\n"
         "  --connect-wait S give up when the compositor has not answered within S\n"
         "                   seconds (default 10)\n"
         "  --help           this text\n"
         "\n"
         "SIGINT or SIGTERM ends the frames early.\n";
}

std::optional<GlHostOptions> ParseGlHostOptions(const std::vector<std::string>& args, std::string& error,
                                                bool& help) {
  GlHostOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the argument after the option and moves `i` onto it, so the loop's own step then
    // passes it: for "--frames 10" at 0, `i` becomes 1 and the loop goes on at 2. `arg` stays
    // bound to the option, so the messages below still name it.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return std::nullopt;
      }
      return args[++i];
    };
    if (arg == "-h" || arg == "--help") {
      help = true;
      return std::nullopt;
    } else if (arg == "--frames" || arg == "--seconds" || arg == "--connect-wait") {
      auto v = value();
      if (!v) return std::nullopt;
      auto number = PositiveNumber(*v);
      // A frame count must survive the trip through an integer: 2.5 becomes 2, which differs, and
      // is refused.
      if (!number || (arg == "--frames" && *number != static_cast<double>(static_cast<uint64_t>(*number)))) {
        error = arg + " needs " + (arg == "--frames" ? "a whole number" : "a number") + " above 0, not '" + *v + "'";
        return std::nullopt;
      }
      if (arg == "--frames") options.frames = static_cast<uint64_t>(*number);
      if (arg == "--seconds") options.seconds = *number;
      if (arg == "--connect-wait") options.connectSeconds = *number;
    } else {
      error = "unknown argument '" + arg + "'";
      return std::nullopt;
    }
  }
  // The default applies only when neither limit was given; "--frames 100" alone runs without a
  // time limit.
  if (!options.frames && !options.seconds) options.seconds = 5.0;
  return options;
}

int RunGlHost(const GlHostOptions& options, const std::atomic<bool>& stop) {
  // Declared first and so destroyed last: on each return the client goes while the context still
  // exists.
  GlHostContext context;
  std::printf("quor-gl-host: OpenGL %s\n", context.version().c_str());

  std::unique_ptr<Quor::ICompositorClient> client = Quor::MakeCompositorClient();
  const auto connectDeadline = Clock::now() + std::chrono::duration<double>(options.connectSeconds);
  while (!client->isConnected() && !stop.load() && Clock::now() < connectDeadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Asked again because the loop also ends on the deadline or on `stop`; a stop before the
  // connection therefore returns 1.
  if (!client->isConnected()) {
    std::fprintf(stderr, "quor-gl-host: the compositor did not answer\n");
    return 1;
  }
  Quor::LayerResult layer{};
  const auto created = client->CreateLayer(Quor::CompositorLayerCreateInfo{}, &layer);
  if (created != QuorPublic::ErrorCode::None) {
    std::fprintf(stderr, "quor-gl-host: CreateLayer failed with %d\n", static_cast<int>(created));
    return 1;
  }
  std::printf("quor-gl-host: layer base: id %d, ideal size %d x %d\n", layer.layerId, layer.idealWidth,
              layer.idealHeight);

  const int width = layer.idealWidth;
  const int height = layer.idealHeight;
  QuorHost::TestScene scene(width, height);
  // One 32-bit value per pixel matches the RGBA, UNSIGNED_BYTE upload below. The cast makes the
  // product a size_t, not an int.
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  Quor_GLTexture eyes[2];
  for (Quor_GLTexture& eye : eyes) {
    eye.graphicsAPI = 1;
    eye.textureId = MakeEyeTexture(width, height);
  }

  Pose pose{};
  uint64_t frame = 0;
  uint64_t failed = 0;
  const auto start = Clock::now();
  for (;; ++frame) {
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // Checked before drawing, so `frame` is the number of finished passes: with --frames 3, frames
    // 0, 1 and 2 are submitted and the loop ends at 3. When both limits are set, the first one
    // reached ends it.
    if (stop.load() || (options.frames && frame >= *options.frames) || (options.seconds && elapsed >= *options.seconds)) {
      break;
    }
    // The scene's rows are bottom-up, as OpenGL stores an image.
    for (int eye = 0; eye < 2; ++eye) {
      scene.draw(QuorHost::SceneKind::World, eye == 0 ? QuorHost::Eye::Left : QuorHost::Eye::Right, pose, frame,
                 pixels.data());
      gl::glBindTexture(gl::TEXTURE_2D, eyes[eye].textureId);
      gl::glTexImage2D(gl::TEXTURE_2D, 0, gl::RGBA, width, height, 0, gl::RGBA, gl::UNSIGNED_BYTE, pixels.data());
    }
    Quor::LayerSubmitInfo submit;
    submit.layerId = layer.layerId;
    // Must be the pose the eyes were just drawn with; `pose` changes only after the submission.
    submit.pose = pose;
    submit.left.texture = &eyes[0];
    submit.right.texture = &eyes[1];
    const auto code = client->submitGroup(&submit, 1);
    // `failed` grows on each failed submission, printed or not, because the increment runs
    // whenever the code is an error. The sixth failure is counted silently.
    if (code != QuorPublic::ErrorCode::None && failed++ < kReportedErrors) {
      std::printf("quor-gl-host: frame %llu: submitGroup failed with %d\n", static_cast<unsigned long long>(frame),
                  static_cast<int>(code));
    }
    Pose next{};
    // When the wait fails, the next frame keeps the previous pose.
    if (client->WaitForRenderPose(&next) == QuorPublic::ErrorCode::None) pose = next;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("quor-gl-host: frames ended\n");
  std::printf("quor-gl-host: frames %llu in %.2f s, failed submissions %llu\n", static_cast<unsigned long long>(frame),
              seconds, static_cast<unsigned long long>(failed));
  // The client goes before the textures it was handed are deleted, with the context still current.
  client.reset();
  for (Quor_GLTexture& eye : eyes) gl::glDeleteTextures(1, &eye.textureId);
  return failed == 0 ? 0 : 3;
}

}  // namespace QuorGlHost
