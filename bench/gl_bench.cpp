// The compositor client's OpenGL submit path for two 1440x1600 RGBA8 eyes
// against its Direct3D submit path, measured in the same run:
// - OpenGL: per submission CacheState, then per eye a wrapper of the host's
//   GL texture and a pass of the PureTexture quad into that eye's shared
//   render texture (a Direct3D texture seen through WGL_NV_DX_interop2),
//   drawAndWait, the pass destroyed; RestoreState;
// - Direct3D: the same through the Direct3D backend on the host's device;
// - where the OpenGL time goes: the same OpenGL submission into unshared GL
//   render textures (no interop at all), and the interop lock and unlock of
//   the two shared textures alone. The unlock's read-back and upload into
//   the Direct3D texture are the interop stand-in's (on the target the
//   driver shares the memory), so the module's part is the submission less
//   them.
// Repetitions of all of them are interleaved (see main). The lines at the
// end compare wall times; the CPU column of the table tells the module's own
// work from the OpenGL rasteriser's threads, which a fence wait waits for.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench/BenchDrive.h"
#include "bench/BenchMedians.h"
#include "bench/BenchRun.h"
#include "bench/EyePattern.h"
#include "render/core/BackendFactory.h"
#include "render/core/ICamera.h"
#include "render/core/IEntity.h"
#include "render/core/IRenderPass.h"
#include "render/core/IRenderTexture.h"
#include "render/core/IRenderingBackend.h"
#include "render/core/QuadMesh.h"
#include "render/gl/GlLoader.h"
#include "tests/support/D3D11TestDevice.h"
#include "tools/glhost/GlHostContext.h"

namespace {

namespace gl = Quor::gl;
using Quor::SharedTextureAccess;

// The OpenGL host: its context current on the benchmark thread and one
// texture per eye; the Direct3D host: a device with one texture per eye.
struct Hosts {
  Hosts() {
    try {
      context = std::make_unique<QuorGlHost::GlHostContext>();
      const std::vector<std::uint8_t> pattern = EyePattern();
      for (Quor_GLTexture& eye : glEyes) {
        eye.graphicsAPI = 1;
        gl::glGenTextures(1, &eye.textureId);
        gl::glBindTexture(gl::TEXTURE_2D, eye.textureId);
        gl::glTexImage2D(gl::TEXTURE_2D, 0, gl::RGBA, kEyeWidth, kEyeHeight, 0, gl::RGBA, gl::UNSIGNED_BYTE,
                         pattern.data());
      }
      if (d3d.ok()) {
        for (int i = 0; i < 2; ++i) {
          d3dTextures[i] = d3d.texture(kEyeWidth, kEyeHeight, pattern.data());
          d3dEyes[i].texture = d3dTextures[i].get();
        }
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "gl_bench: %s\n", e.what());
      context.reset();
    }
  }
  bool ok() const { return context && d3dEyes[1].texture != nullptr; }

  std::unique_ptr<QuorGlHost::GlHostContext> context;
  Quor_GLTexture glEyes[2];
  QuorTest::D3D11TestDevice d3d;
  Quor::ComPtr<ID3D11Texture2D> d3dTextures[2];
  Quor_DX11Texture d3dEyes[2];
};

Hosts& TheHosts() {
  static Hosts hosts;
  return hosts;
}

// What the compositor client keeps per backend and layer: the entity, the
// camera, the quad of the default bounds and one render texture per eye.
struct Submitter {
  Submitter(const QuorPublic::CompositorTexture& first, SharedTextureAccess access) {
    backend = Quor::createBackendForTexture(first);
    const bool opengl = backend->api().api == Quor::kBackendApiOpenGL;
    for (auto& target : targets) target = backend->createRenderTexture(kEyeWidth, kEyeHeight, access);
    entity = backend->createEntity();
    entity->setShader(Quor::Shader::PureTexture);
    // The default bounds (0, 1, 1, 0); OpenGL exchanges the vertical ones.
    entity->setMesh(opengl ? Quor::CreateQuadMesh(*backend, 0.0f, 0.0f, 1.0f, 1.0f)
                           : Quor::CreateQuadMesh(*backend, 0.0f, 1.0f, 1.0f, 0.0f));
    camera = backend->createCamera(glm::mat4(1.0f), {});
  }

  void submit(const QuorPublic::CompositorTexture* const eyes[2]) {
    backend->CacheState();
    for (int eye = 0; eye < 2; ++eye) {
      entity->setTexture(backend->createTextureFromPointer(*eyes[eye]));
      targets[eye]->createRenderPass(camera, entity)->drawAndWait(false);
      entity->setTexture(nullptr);
    }
    backend->RestoreState();
  }

  std::shared_ptr<Quor::IRenderingBackend> backend;
  std::shared_ptr<Quor::IRenderTexture> targets[2];
  std::shared_ptr<Quor::IEntity> entity;
  std::shared_ptr<Quor::ICamera> camera;
};

void RunSubmissions(benchmark::State& state, bool opengl, SharedTextureAccess access) {
  Hosts& hosts = TheHosts();
  const QuorPublic::CompositorTexture* eyes[2];
  for (int i = 0; i < 2; ++i) {
    eyes[i] = opengl ? static_cast<const QuorPublic::CompositorTexture*>(&hosts.glEyes[i])
                     : static_cast<const QuorPublic::CompositorTexture*>(&hosts.d3dEyes[i]);
  }
  Submitter submitter(*eyes[0], access);
  for (auto _ : state) submitter.submit(eyes);
}

void BM_OpenGlSubmit(benchmark::State& state) { RunSubmissions(state, true, SharedTextureAccess::Write); }
void BM_Direct3DSubmit(benchmark::State& state) { RunSubmissions(state, false, SharedTextureAccess::Write); }
void BM_OpenGlSubmitUnshared(benchmark::State& state) { RunSubmissions(state, true, SharedTextureAccess::None); }

// The interop lock and unlock of both eyes' shared textures, as a pass does
// them, with nothing drawn in between.
void BM_InteropLockUnlock(benchmark::State& state) {
  Submitter submitter(TheHosts().glEyes[0], SharedTextureAccess::Write);
  for (auto _ : state) {
    for (auto& target : submitter.targets) {
      target->lock();
      target->unlock();
    }
  }
}

void Register() {
  for (auto* b : {benchmark::RegisterBenchmark("BM_OpenGlSubmit", BM_OpenGlSubmit),
                  benchmark::RegisterBenchmark("BM_Direct3DSubmit", BM_Direct3DSubmit),
                  benchmark::RegisterBenchmark("BM_OpenGlSubmitUnshared", BM_OpenGlSubmitUnshared),
                  benchmark::RegisterBenchmark("BM_InteropLockUnlock", BM_InteropLockUnlock)}) {
    b->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
  }
}

}  // namespace

int main(int argc, char** argv) {
  BenchDrive drive;
  if (!TheHosts().ok()) {
    std::fprintf(stderr, "gl_bench: no OpenGL context or no Direct3D 11 device\n");
    return 2;
  }
  Register();
  if (!RunBenchmarks(argc, argv, true)) return 1;
  auto& medians = BenchMedians::instance();
  const auto total = medians.ratio("BM_OpenGlSubmit", "BM_Direct3DSubmit");
  const auto interop = medians.ratio("BM_InteropLockUnlock", "BM_OpenGlSubmit");
  const auto unshared = medians.ratio("BM_OpenGlSubmitUnshared", "BM_Direct3DSubmit");
  if (!total || !interop || !unshared) return 0;  // filtered run
  const double module = total->value - interop->value;
  std::printf("\nsubmit of two 1440x1600 eyes: OpenGL through interop %.2f ms, Direct3D %.2f ms, ratio %.2fx\n",
              total->value, total->base, total->ratio);
  std::printf("  of the OpenGL time: interop lock and unlock (the stand-in's copies) %.2f ms (%.0f%%), "
              "the rest %.2f ms (%.2fx the Direct3D submit)\n",
              interop->value, 100.0 * interop->ratio, module, module / total->base);
  std::printf("  OpenGL into unshared GL textures (no interop at all) %.2f ms, %.2fx the Direct3D submit\n",
              unshared->value, unshared->ratio);
  // The OpenGL path has no goal of its own: its figures go into the report
  // as they are.
  BenchMedians::Figure("OpenGL submit of two 1440x1600 eyes through interop, against the Direct3D submit", total->ratio, "x");
  BenchMedians::Figure("interop lock and unlock (the stand-in's copies), share of that OpenGL submit", 100.0 * interop->ratio, "%");
  return 0;
}
