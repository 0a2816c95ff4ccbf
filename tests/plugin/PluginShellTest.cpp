// The plug-in loaded through dlopen by the host stand-in, as the engine loads it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tools/host/PluginLibrary.h"
#include "tools/host/UnityHost.h"

namespace {

using QuorTest::CapturedLog;
using QuorTest::LogCapture;

std::set<std::string> DefinedDynamicSymbols(const std::string& path) {
  std::set<std::string> names;
  std::string command = "nm -D --defined-only --format=posix '" + path + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return names;
  char line[512];
  while (std::fgets(line, sizeof line, pipe.get())) {
    char name[400], type[8];
    if (std::sscanf(line, "%399s %7s", name, type) == 2) names.insert(name);
  }
  return names;
}

TEST(PluginExports, ExactlyTheThirteenFunctions) {
#define QUOR_EXPORT_NAME(name) #name,
  const std::set<std::string> expected = {QUOR_PLUGIN_EXPORTS(QUOR_EXPORT_NAME)};
#undef QUOR_EXPORT_NAME
  EXPECT_EQ(DefinedDynamicSymbols(QUOR_PLUGIN_PATH), expected);
}

// Unloading must not unmap the plug-in: the message library's thread keeps
// running in its code until the process ends.
TEST(PluginExports, StaysMappedAfterTheHostUnloadsIt) {
  {
    QuorHost::PluginLibrary plugin(QUOR_PLUGIN_PATH);
    QuorHost::UnityHost host(kUnityGfxRendererNull);
    plugin->UnityPluginLoad(host.interfaces());
    plugin->UnityPluginUnload();
  }
  void* still = dlopen(QUOR_PLUGIN_PATH, RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(still, nullptr);
  if (still) dlclose(still);
}

class PluginShell : public testing::TestWithParam<UnityGfxRenderer> {
 protected:
  void SetUp() override {
    // Ports nobody serves, and no service to start.
    QuorTest::WriteConfig("COMPOSITOR_CLIENT_PORT=" + std::to_string(deadCompositor_.port) +
                          "\nRUNTIME_IPC_PORT=" + std::to_string(deadRuntime_.port) + "\nAUTOSTART_SERVICE=false\n");
    plugin_ = std::make_unique<QuorHost::PluginLibrary>(QUOR_PLUGIN_PATH);
    host_ = std::make_unique<QuorHost::UnityHost>(GetParam());
    (*plugin_)->UnityPluginLoad(host_->interfaces());
  }
  void TearDown() override {
    if (plugin_) (*plugin_)->UnityPluginUnload();
  }
  const QuorHost::PluginExports& x() { return plugin_->exports(); }

  // Held for the whole test: the clients keep trying these ports, and a
  // parallel test's peer must not bind one and answer them.
  const QuorTest::DeadPort deadCompositor_;
  const QuorTest::DeadPort deadRuntime_;

  std::unique_ptr<QuorHost::PluginLibrary> plugin_;
  std::unique_ptr<QuorHost::UnityHost> host_;
};

// The shell's own lines: the compositor client behind it logs too.
std::vector<CapturedLog> ShellRecords() {
  std::vector<CapturedLog> shell;
  for (auto& r : LogCapture::instance().collect()) {
    if (r.text.rfind("[QUOR ", 0) == 0) shell.push_back(std::move(r));
  }
  return shell;
}

class PluginShellWithoutClient : public PluginShell {};

// With a renderer other than Direct3D 11 the shell has no client.
TEST_P(PluginShellWithoutClient, AnswersAsNotConnected) {
  EXPECT_EQ(host_->registeredCallbacks(), 1u);

  bool ready = true;
  EXPECT_EQ(x().isCompositorReady(&ready), Quor_ErrorCode_Connect_NotConnected);
  EXPECT_TRUE(ready) << "output must stay untouched";
  EXPECT_EQ(x().isCompositorReady(nullptr), Quor_ErrorCode_Connect_NotConnected);

  LayerCreateInfo info{};
  EXPECT_EQ(x().getLayerForCreateInfo(&info), -1);
  EXPECT_EQ(x().getLayerForCreateInfo(nullptr), -1);

  int32_t size[2] = {11, 22};
  x().getIdealLayerDimensions(1, size);
  x().getIdealLayerDimensions(-1, size);
  x().getIdealLayerDimensions(1, nullptr);
  EXPECT_EQ(size[0], 11);
  EXPECT_EQ(size[1], 22);

  Pose pose{};
  pose.frameId = 9;
  x().setLeftEyeTexture(1, &pose);
  x().setRightEyeTexture(1, nullptr);
  x().setPoseForSubmit(1, &pose);
  x().setPoseForSubmit(1, nullptr);

  ASSERT_NE(x().getSubmitFunctionPtr(), nullptr);
  ASSERT_NE(x().getWfrpFunctionPtr(), nullptr);
  x().getSubmitFunctionPtr()(1);
  x().getWfrpFunctionPtr()(0);

  Pose last = x().getLastPose();
  Pose zero;
  std::memset(&zero, 0, sizeof zero);
  EXPECT_EQ(std::memcmp(&last, &zero, sizeof(Pose)), 0);
}

TEST_P(PluginShell, LogsLoadAndRenderer) {
  auto records = ShellRecords();
  int load = 0, init = 0, renderer = 0;
  for (const auto& r : records) {
    EXPECT_EQ(r.level, 'D') << r.text;  // every line of the shell is Debug
    load += r.text == "[QUOR Unity Native] Plugin load...";
    init += r.text == "[QUOR Unity Native] kUnityGfxDeviceEventInitialize event happened";
    renderer += r.text == "[QUOR Unity Native] Initializing graphics for renderer: " + std::to_string(GetParam());
  }
  EXPECT_EQ(load, 1);
  EXPECT_EQ(init, 1);
  EXPECT_EQ(renderer, 1);
}

TEST_P(PluginShell, DeviceEventsLogTheirLinesAndShutdownNone) {
  LogCapture::instance().collect();
  host_->sendDeviceEvent(kUnityGfxDeviceEventShutdown);
  host_->sendDeviceEvent(kUnityGfxDeviceEventBeforeReset);
  host_->sendDeviceEvent(kUnityGfxDeviceEventAfterReset);
  host_->sendDeviceEvent(static_cast<UnityGfxDeviceEventType>(99));
  auto records = ShellRecords();
  std::vector<std::string> texts;
  for (const auto& r : records) texts.push_back(r.text);
  std::vector<std::string> expected = {"[QUOR Unity Native] kUnityGfxDeviceEventBeforeReset event happened",
                                       "[QUOR Unity Native] kUnityGfxDeviceEventAfterReset event happened"};
  EXPECT_EQ(texts, expected);
}

TEST_P(PluginShell, UnloadUnregistersAndResetStateReinitialises) {
  LogCapture::instance().collect();
  x().resetState();
  EXPECT_EQ(LogCapture::instance().count("Initializing graphics for renderer: "), 1);
  x().UnityPluginUnload();
  plugin_.reset();  // unloaded: TearDown must not unload twice
  EXPECT_EQ(host_->registeredCallbacks(), 0u);
  EXPECT_EQ(LogCapture::instance().count("[QUOR Unity Native] Plugin unload..."), 1);
}

// A host whose graphics interface fails by throwing: the export keeps the
// failure inside and reports it like every other line of the shell.
namespace throwing_host {
UnityGfxRenderer UNITY_INTERFACE_API GetRenderer() { throw std::runtime_error("renderer gone"); }
void UNITY_INTERFACE_API Register(IUnityGraphicsDeviceEventCallback) {}
IUnityGraphics graphics{GetRenderer, Register, Register};
IUnityInterface* UNITY_INTERFACE_API GetInterface(UnityInterfaceGUID) { return &graphics; }
IUnityInterfaces interfaces{GetInterface, nullptr};
}  // namespace throwing_host

TEST(PluginBoundary, AFailureInsideAnExportIsADebugLineOfTheShell) {
  QuorHost::PluginLibrary plugin(QUOR_PLUGIN_PATH);
  LogCapture::instance().collect();
  plugin->UnityPluginLoad(&throwing_host::interfaces);
  plugin->UnityPluginUnload();
  int reported = 0;
  for (const auto& r : LogCapture::instance().collect()) {
    EXPECT_EQ(r.level, 'D') << r.text;
    reported += r.text == "[QUOR Native] UnityPluginLoad: renderer gone";
  }
  EXPECT_EQ(reported, 1);
}

// Direct3D 11: the shell makes the real compositor client, which finds no
// compositor here. Every export still answers at once, apart from a layer
// request, which waits for the compositor's time-out and fails cleanly.
class PluginShellWithClient : public PluginShell {};

TEST_P(PluginShellWithClient, AnswersWithTheCompositorAway) {
  bool ready = true;
  EXPECT_EQ(x().isCompositorReady(&ready), Quor_ErrorCode_None);
  EXPECT_FALSE(ready);
  EXPECT_EQ(x().isCompositorReady(nullptr), Quor_ErrorCode_API_NullOutPointersOnly);

  LogCapture::instance().collect();
  LayerCreateInfo info{};
  EXPECT_EQ(x().getLayerForCreateInfo(&info), -1);
  int failures = 0;
  for (const auto& r : ShellRecords()) {
    EXPECT_EQ(r.level, 'D') << r.text;
    failures += r.text.rfind("[QUOR Native] Error creating a layer: QuorPublic::ErrorCode::", 0) == 0;
  }
  EXPECT_EQ(failures, 1);

  int32_t size[2] = {11, 22};
  x().getIdealLayerDimensions(1, size);
  EXPECT_EQ(size[0], 11);
  x().setPoseForSubmit(1, nullptr);
  x().getSubmitFunctionPtr()(1);  // no such layer: nothing to submit
  x().getWfrpFunctionPtr()(0);    // fails without a compositor: zeros
  Pose last = x().getLastPose();
  Pose zero;
  std::memset(&zero, 0, sizeof zero);
  EXPECT_EQ(std::memcmp(&last, &zero, sizeof(Pose)), 0);

  host_->sendDeviceEvent(kUnityGfxDeviceEventShutdown);
  EXPECT_EQ(x().isCompositorReady(&ready), Quor_ErrorCode_Connect_NotConnected);
  host_->sendDeviceEvent(kUnityGfxDeviceEventInitialize);
  EXPECT_EQ(x().isCompositorReady(&ready), Quor_ErrorCode_None);
}

INSTANTIATE_TEST_SUITE_P(Renderers, PluginShellWithoutClient,
                         testing::Values(kUnityGfxRendererNull, kUnityGfxRendererOpenGLCore),
                         [](const auto& info) { return std::string(QuorHost::RendererName(info.param)); });
INSTANTIATE_TEST_SUITE_P(Renderers, PluginShellWithClient, testing::Values(kUnityGfxRendererD3D11),
                         [](const auto& info) { return std::string(QuorHost::RendererName(info.param)); });
INSTANTIATE_TEST_SUITE_P(Renderers, PluginShell,
                         testing::Values(kUnityGfxRendererNull, kUnityGfxRendererOpenGLCore, kUnityGfxRendererD3D11),
                         [](const auto& info) { return std::string(QuorHost::RendererName(info.param)); });

}  // namespace
