// The compositor client's frame path and the compositor stand-in's refresh.
//
// 1. submitGroup of one layer with two 1440 x 1600 eyes against a live
//    quor-compositor, against the two copies alone (the backend's copy of
//    the same host textures into shared render textures) measured in the same
//    run. Goal: at most 1.2x, so the bookkeeping costs little.
// 2. quor-compositor at 90 Hz with two client processes of two layers each
//    (a base layer and a blended overlay): its own time per refresh and the
//    frames it repeated, from its statistics at exit.
#include "bench/BenchDrive.h"
#include <benchmark/benchmark.h>
#include <d3d11.h>
#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kEyeWidth = 1440;
constexpr int kEyeHeight = 1600;

std::map<std::string, double>& Medians() {
  static std::map<std::string, double> medians;
  return medians;
}

void RecordMedian(benchmark::State& state, const std::string& name, std::vector<double> values) {
  if (values.empty()) return;
  std::sort(values.begin(), values.end());
  const double median = values[values.size() / 2];
  Medians()[name] = median;
  state.counters[name + "_median_ms"] = median;
}

double Ms(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

std::filesystem::path ThisProgram() { return std::filesystem::read_symlink("/proc/self/exe"); }
std::filesystem::path CompositorProgram() { return ThisProgram().parent_path().parent_path() / "bin" / "quor-compositor"; }

int FreePort() {
  // Ports of the dynamic range that nothing of this machine's default
  // configuration uses; the run's pid spreads parallel runs apart.
  return 20000 + static_cast<int>(getpid() % 20000);
}

void WriteConfig(int port) {
  const std::filesystem::path dir = std::filesystem::path(std::getenv("QUOR_DRIVE_C")) / "ProgramData" / "QUOR";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "QuorVR.config") << "COMPOSITOR_CLIENT_PORT=" << port << "\n";
}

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

// The host's device and its eye textures.
struct HostTextures {
  ID3D11Device* device = nullptr;
  ID3D11DeviceContext* context = nullptr;
  ID3D11Texture2D* textures[2] = {};
  Quor_DX11Texture descriptors[2];

  explicit HostTextures(uint8_t shade) {
    D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &device, nullptr,
                      &context);
    std::vector<uint8_t> pixels(static_cast<size_t>(kEyeWidth) * kEyeHeight * 4, shade);
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = kEyeWidth;
    desc.Height = kEyeHeight;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    D3D11_SUBRESOURCE_DATA data{pixels.data(), kEyeWidth * 4, 0};
    for (int eye = 0; eye < 2; ++eye) {
      device->CreateTexture2D(&desc, &data, &textures[eye]);
      descriptors[eye].graphicsAPI = 0;
      descriptors[eye].texture = textures[eye];
    }
  }
  ~HostTextures() {
    for (auto* t : textures) {
      if (t) t->Release();
    }
    if (context) context->Release();
    if (device) device->Release();
  }
  bool ok() const { return textures[0] && textures[1]; }
};

struct CompositorRun {
  pid_t pid = -1;
  std::string out;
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
      waitpid(pid, nullptr, 0);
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
  const int port = FreePort();
  WriteConfig(port);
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

  std::vector<double> submitMs, copyMs;
  for (auto _ : state) {
    auto start = Clock::now();
    if (client->submitGroup(&info, 1) != QuorPublic::ErrorCode::None) {
      state.SkipWithError("submitGroup failed");
      break;
    }
    submitMs.push_back(Ms(start));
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
    copyMs.push_back(Ms(start));
  }
  RecordMedian(state, "submitGroup", submitMs);
  RecordMedian(state, "copies", copyMs);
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
  unsigned long long composed = 0, repeated = 0;
};
RefreshResult gRefresh[2];

// Arg 1: the overlays blend (the rasteriser's general path); 0: they
// disabled blending (the copy path), which shows the compositor's own cost.
void BM_CompositorRefresh(benchmark::State& state) {
  const bool blend = state.range(0) != 0;
  RefreshResult& result = gRefresh[blend ? 1 : 0];
  const int port = FreePort() + 1 + (blend ? 1 : 0);
  WriteConfig(port);
  for (auto _ : state) {
    CompositorRun compositor(port, {"--hz", "90"});
    std::vector<pid_t> clients;
    for (int i = 0; i < 2; ++i) clients.push_back(Spawn({ThisProgram().string(), "--bench-client", "6", blend ? "1" : "0"}, ""));
    for (pid_t pid : clients) waitpid(pid, nullptr, 0);
    const std::string out = compositor.stop();
    std::smatch match;
    if (std::regex_search(out, match, std::regex("time per refresh median ([0-9.]+) ms, p99 ([0-9.]+) ms"))) {
      result.medianMs = std::stod(match[1]);
      result.p99Ms = std::stod(match[2]);
    }
    const std::regex layerLine("composed ([0-9]+), repeated ([0-9]+)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), layerLine); it != std::sregex_iterator(); ++it) {
      result.composed += std::stoull((*it)[1]);
      result.repeated += std::stoull((*it)[2]);
    }
    state.counters["refresh_median_ms"] = result.medianMs;
    state.counters["refresh_p99_ms"] = result.p99Ms;
    state.counters["repeated"] = static_cast<double>(result.repeated);
  }
}
BENCHMARK(BM_CompositorRefresh)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  UseBenchDrive();
  if (argc == 4 && std::strcmp(argv[1], "--bench-client") == 0) {
    return RunClient(std::atof(argv[2]), std::strcmp(argv[3], "1") == 0);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const auto& medians = Medians();
  if (medians.count("submitGroup") && medians.count("copies")) {
    const double ratio = medians.at("submitGroup") / medians.at("copies");
    std::printf("submitGroup of two %dx%d eyes: median %.2f ms, the two copies alone %.2f ms, ratio %.2f (goal <= 1.2) %s\n",
                kEyeWidth, kEyeHeight, medians.at("submitGroup"), medians.at("copies"), ratio, ratio <= 1.2 ? "OK" : "OVER");
  }
  for (int blend = 0; blend < 2; ++blend) {
    const RefreshResult& r = gRefresh[blend];
    if (!r.composed) continue;
    std::printf("quor-compositor at 90 Hz, two clients of a base layer and an overlay (%s): time per refresh median "
                "%.2f ms, p99 %.2f ms (budget 11.11 ms); %llu layer frames composed, %llu repeated\n",
                blend ? "blended" : "blending disabled", r.medianMs, r.p99Ms, r.composed, r.repeated);
  }
  return 0;
}
