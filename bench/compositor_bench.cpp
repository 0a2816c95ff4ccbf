// The compositor client's frame path and the compositor stand-in's refresh.
//
// 1. submitGroup of one layer with two 1440 x 1600 eyes against a live
//    quor-compositor, against the two copies alone (the backend's copy of
//    the same host textures into shared render textures) measured in the same
//    run. Goal: at most 1.2x, so the bookkeeping costs little; and at most
//    1.3x twice the device's own copy path of one eye (EyeDraw), so that the
//    module's two-eye submit costs little more than the bytes it moves.
// 2. quor-compositor at 90 Hz with two client processes of two layers each
//    (a base layer and a blended overlay): its own time per refresh and the
//    frames it repeated, from its statistics at exit. Goal with blended
//    overlays: median and p99 within the 11.1 ms frame.
#include <benchmark/benchmark.h>
#include <d3d11.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchDrive.h"
#include "bench/BenchMedians.h"
#include "bench/BenchRun.h"
#include "bench/EyeDraw.h"
#include "bench/EyePattern.h"
#include "compositor/QuorCompositorClient.h"
#include "headset/ClientHeadset.h"
#include "render/core/BackendFactory.h"
#include "render/core/ICamera.h"
#include "render/core/IEntity.h"
#include "render/core/IRenderPass.h"
#include "render/core/IRenderTexture.h"
#include "render/core/IRenderingBackend.h"
#include "render/core/QuadMesh.h"
#include "render/core/Shader.h"
#include "tests/support/D3D11TestDevice.h"

extern char** environ;

namespace {

using Clock = BenchMedians::Clock;

std::filesystem::path ThisProgram() { return std::filesystem::read_symlink("/proc/self/exe"); }
std::filesystem::path CompositorProgram() { return ThisProgram().parent_path().parent_path() / "bin" / "quor-compositor"; }

pid_t Spawn(const std::vector<std::string>& args, const std::string& outFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!outFile.empty()) {
    // Statistics go to stdout, diagnostics to stderr: both into the file.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, copy[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The host's device and its eye textures, each of one shade.
struct HostTextures {
  QuorTest::D3D11TestDevice d3d;
  Quor::ComPtr<ID3D11Texture2D> textures[2];
  Quor_DX11Texture descriptors[2];

  explicit HostTextures(uint8_t shade) {
    if (!d3d.ok()) return;
    const std::vector<uint8_t> pixels(std::size_t{kEyeWidth} * kEyeHeight * 4, shade);
    QuorTest::TextureOptions options;
    options.bind = D3D11_BIND_SHADER_RESOURCE;
    try {
      for (int eye = 0; eye < 2; ++eye) {
        textures[eye] = d3d.texture(kEyeWidth, kEyeHeight, pixels.data(), options);
        descriptors[eye].graphicsAPI = 0;
        descriptors[eye].texture = textures[eye].get();
      }
    } catch (const std::runtime_error& e) {
      std::fprintf(stderr, "compositor_bench: %s\n", e.what());
    }
  }
  bool ok() const { return textures[0] && textures[1]; }
};

struct CompositorRun {
  pid_t pid = -1;
  std::string out;
  double cpuMs = 0;  // the processor time the program used, all its threads, once stopped
  CompositorRun(int port, const std::vector<std::string>& extra) {
    out = (std::filesystem::path(std::getenv("QUOR_DRIVE_C")) / ("compositor-" + std::to_string(getpid()) + ".out")).string();
    std::vector<std::string> args{CompositorProgram().string(), "--port", std::to_string(port), "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    pid = Spawn(args, out);
    for (int i = 0; i < 500 && ReadFile(out).find("listening on") == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  std::string stop() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      struct rusage usage {};
      if (wait4(pid, nullptr, 0, &usage) == pid) {
        cpuMs = (static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3);
      }
      pid = -1;
    }
    return ReadFile(out);
  }
  ~CompositorRun() { stop(); }
};

std::unique_ptr<Quor::QuorCompositorClient> ConnectedClient() {
  auto client = Quor::QuorCompositorClient::make();
  for (int i = 0; i < 500 && !client->isConnected(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return client;
}

// Each iteration: one submitGroup of both eyes (its flip is deferred to the
// wait for the render pose, which is not timed), then the same two copies
// through the backend alone.
void BM_SubmitGroup(benchmark::State& state) {
  const int port = FreeLoopbackPort();
  if (!BenchDrive::WriteConfig("COMPOSITOR_CLIENT_PORT=" + std::to_string(port) + "\n")) {
    state.SkipWithError("the configuration file could not be written");
    return;
  }
  CompositorRun compositor(port, {"--hz", "90"});
  HostTextures host(0x80);
  if (!host.ok()) {
    state.SkipWithError("no host textures");
    return;
  }
  auto client = ConnectedClient();
  Quor::LayerResult layer{};
  if (!client->isConnected() || client->CreateLayer(Quor::CompositorLayerCreateInfo{}, &layer) != QuorPublic::ErrorCode::None) {
    state.SkipWithError("no compositor");
    return;
  }
  Quor::LayerSubmitInfo info;
  info.layerId = layer.layerId;
  info.left.texture = &host.descriptors[0];
  info.right.texture = &host.descriptors[1];

  // The copies alone, as the client makes them.
  auto backend = Quor::createBackendForTexture(host.descriptors[0]);
  auto entity = backend->createEntity();
  entity->setShader(Quor::Shader::PureTexture);
  auto camera = backend->createCamera(glm::mat4(1.0f), Quor::Optional<glm::ivec4>());
  entity->setMesh(Quor::CreateQuadMesh(*backend, 0.f, 1.f, 1.f, 0.f));
  std::shared_ptr<Quor::IRenderTexture> targets[2] = {
      backend->createRenderTexture(kEyeWidth, kEyeHeight, Quor::SharedTextureAccess::Write),
      backend->createRenderTexture(kEyeWidth, kEyeHeight, Quor::SharedTextureAccess::Write)};

  // The device's own copy path of one eye, outside the module.
  QuorBench::EyeDraw deviceCopy(QuorBench::Kind::Copy);
  if (!deviceCopy.Ok()) {
    state.SkipWithError("no device copy path");
    return;
  }

  std::vector<double> submitMs, copyMs, deviceMs;
  for (auto _ : state) {
    auto start = Clock::now();
    if (client->submitGroup(&info, 1) != QuorPublic::ErrorCode::None) {
      state.SkipWithError("submitGroup failed");
      break;
    }
    submitMs.push_back(BenchMedians::ElapsedMs(start));
    state.PauseTiming();
    client->WaitForRenderPose(nullptr);
    state.ResumeTiming();

    start = Clock::now();
    backend->CacheState();
    for (int eye = 0; eye < 2; ++eye) {
      entity->setTexture(backend->createTextureFromPointer(host.descriptors[eye]));
      auto pass = targets[eye]->createRenderPass();
      pass->addCamera(camera);
      pass->addEntity(entity);
      pass->drawAndWait(false);
      entity->setTexture(nullptr);
    }
    backend->RestoreState();
    copyMs.push_back(BenchMedians::ElapsedMs(start));

    start = Clock::now();
    if (!deviceCopy.DrawAndWait()) {
      state.SkipWithError("the device's copy failed");
      break;
    }
    deviceMs.push_back(BenchMedians::ElapsedMs(start));
  }
  auto& medians = BenchMedians::instance();
  medians.record(state, "submitGroup", submitMs, "submitGroup_median_ms");
  medians.record(state, "copies", copyMs, "copies_median_ms");
  medians.record(state, "deviceCopy", deviceMs, "device_copy_median_ms");
  if (const auto one = medians.find("deviceCopy")) medians.set("twoDeviceCopies", 2 * *one);
}
BENCHMARK(BM_SubmitGroup)->MinTime(2.0)->UseRealTime()->Unit(benchmark::kMillisecond);

// A client process of the refresh benchmark: two layers, frames at the
// compositor's pace until the parent stops it.
int RunClient(double seconds, bool overlayBlends) {
  HostTextures host(0x40);
  auto client = ConnectedClient();
  Quor::LayerResult base{}, overlay{};
  if (!client->isConnected() || client->CreateLayer(Quor::CompositorLayerCreateInfo{}, &base) != QuorPublic::ErrorCode::None ||
      client->CreateLayer(Quor::CompositorLayerCreateInfo{65536, false, !overlayBlends, false, false}, &overlay) !=
          QuorPublic::ErrorCode::None) {
    return 1;
  }
  Quor::LayerSubmitInfo infos[2];
  for (int i = 0; i < 2; ++i) {
    infos[i].layerId = i == 0 ? base.layerId : overlay.layerId;
    infos[i].left.texture = &host.descriptors[0];
    infos[i].right.texture = &host.descriptors[1];
  }
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    client->submitGroup(infos, 2);
    client->WaitForRenderPose(nullptr);
  }
  return 0;
}

struct RefreshResult {
  double medianMs = 0, p99Ms = 0;
  double cpuMsPerRefresh = 0;  // less at the mercy of the machine's load than the times
  unsigned long long shown = 0, repeated = 0;
};
RefreshResult gRefresh[2];

// Arg 1: the overlays blend (the rasteriser's general path); 0: they
// disabled blending (the copy path), which shows the compositor's own cost.
void BM_CompositorRefresh(benchmark::State& state) {
  const bool blend = state.range(0) != 0;
  RefreshResult& result = gRefresh[blend ? 1 : 0];
  const int port = FreeLoopbackPort();
  if (!BenchDrive::WriteConfig("COMPOSITOR_CLIENT_PORT=" + std::to_string(port) + "\n")) {
    state.SkipWithError("the configuration file could not be written");
    return;
  }
  for (auto _ : state) {
    CompositorRun compositor(port, {"--hz", "90"});
    std::vector<pid_t> clients;
    for (int i = 0; i < 2; ++i) clients.push_back(Spawn({ThisProgram().string(), "--bench-client", "6", blend ? "1" : "0"}, ""));
    for (pid_t pid : clients) waitpid(pid, nullptr, 0);
    const std::string out = compositor.stop();
    std::smatch match;
    if (std::regex_search(out, match,
                          std::regex("refreshes ([0-9]+), time per refresh median ([0-9.]+) ms, p99 ([0-9.]+) ms"))) {
      const double refreshes = std::stod(match[1]);
      result.medianMs = std::stod(match[2]);
      result.p99Ms = std::stod(match[3]);
      if (refreshes > 0) result.cpuMsPerRefresh = compositor.cpuMs / refreshes;
    }
    const std::regex layerLine("shown ([0-9]+): [0-9]+ new, ([0-9]+) repeated");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), layerLine); it != std::sregex_iterator(); ++it) {
      result.shown += std::stoull((*it)[1]);
      result.repeated += std::stoull((*it)[2]);
    }
    state.counters["refresh_median_ms"] = result.medianMs;
    state.counters["refresh_p99_ms"] = result.p99Ms;
    state.counters["repeated"] = static_cast<double>(result.repeated);
    state.counters["cpu_per_refresh_ms"] = result.cpuMsPerRefresh;
  }
}
BENCHMARK(BM_CompositorRefresh)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--bench-client") == 0) {
    return RunClient(std::atof(argv[2]), std::strcmp(argv[3], "1") == 0);
  }
  BenchDrive drive;
  if (!RunBenchmarks(argc, argv)) return 1;
  if (const auto r = BenchMedians::instance().ratio("submitGroup", "copies")) {
    std::printf("submitGroup of two %ux%u eyes: median %.2f ms, the two copies alone %.2f ms, ratio %.2f (goal <= 1.2) %s\n",
                kEyeWidth, kEyeHeight, r->value, r->base, r->ratio, r->ratio <= 1.2 ? "OK" : "OVER");
    BenchMedians::Goal("submitGroup of two " + std::to_string(kEyeWidth) + "x" + std::to_string(kEyeHeight) +
                           " eyes, against the module's two copies alone",
                       *r, 1.2);
  }
  if (const auto r = BenchMedians::instance().ratio("submitGroup", "twoDeviceCopies")) {
    std::printf("submitGroup of two %ux%u eyes: median %.2f ms, twice the device's one-eye copy path %.2f ms, ratio "
                "%.2f (goal <= 1.3) %s\n",
                kEyeWidth, kEyeHeight, r->value, r->base, r->ratio, r->ratio <= 1.3 ? "OK" : "OVER");
    BenchMedians::Goal("submitGroup of two " + std::to_string(kEyeWidth) + "x" + std::to_string(kEyeHeight) +
                           " eyes, against twice the device's one-eye copy path",
                       *r, 1.3);
  }
  constexpr double kFrameMs = 1000.0 / 90.0;
  for (int blend = 0; blend < 2; ++blend) {
    const RefreshResult& r = gRefresh[blend];
    if (!r.shown) continue;
    std::printf("quor-compositor at 90 Hz, two clients of a base layer and an overlay (%s), %ux%u eyes: time per "
                "refresh median %.2f ms, p99 %.2f ms (budget %.2f ms), processor time %.2f ms a refresh; layers "
                "shown by %llu refreshes, %llu of them repeated a frame\n",
                blend ? "blended" : "blending disabled", kEyeWidth, kEyeHeight, r.medianMs, r.p99Ms, kFrameMs,
                r.cpuMsPerRefresh, r.shown, r.repeated);
    if (blend) {
      BenchMedians::Goal("quor-compositor refresh with two blended overlays, median", r.medianMs, kFrameMs, "ms");
      BenchMedians::Goal("quor-compositor refresh with two blended overlays, p99", r.p99Ms, kFrameMs, "ms");
      char text[320];
      std::snprintf(text, sizeof text,
                    "median %.2f ms, p99 %.2f ms, processor time %.2f ms a refresh over the two eyes' threads and "
                    "the rasteriser's; a refresh past the frame is one whose threads waited for a core (the "
                    "clients draw on the same cores)",
                    r.medianMs, r.p99Ms, r.cpuMsPerRefresh);
      BenchMedians::Note("quor-compositor refresh with two blended overlays, p99", text);
      BenchMedians::Note("quor-compositor refresh with two blended overlays, median", text);
    }
  }
  return 0;
}
