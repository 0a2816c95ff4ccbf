// The plug-in shell on Windows, loaded by a small host as the engine loads
// it, driven through the same calls as on Linux.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/windows/PluginModule.h"
#include "tools/host/UnityHost.h"

namespace {

using QuorTest::LogCapture;
using QuorTest::PluginModule;

TEST(WindowsPluginModule, ExportsExactlyTheThirteenFunctions) {
  PluginModule plugin(PluginModule::DefaultPath());
#define QUOR_EXPORT_NAME(name) #name,
  const std::set<std::string> expected = {QUOR_PLUGIN_EXPORTS(QUOR_EXPORT_NAME)};
#undef QUOR_EXPORT_NAME
  EXPECT_EQ(plugin.exportedNames(), expected);
}

TEST(WindowsPluginModule, MissingLibraryIsAClearError) {
  try {
    PluginModule plugin(PluginModule::DefaultPath().parent_path() / "NoSuchPlugin.dll");
    FAIL() << "loading a missing library must fail";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("NoSuchPlugin.dll"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("error 126"), std::string::npos) << e.what();
  }
}

// Renderers other than Direct3D 11: the shell makes no compositor client.
class WindowsPluginShell : public testing::TestWithParam<UnityGfxRenderer> {
 protected:
  void SetUp() override {
    plugin_ = std::make_unique<PluginModule>(PluginModule::DefaultPath());
    host_ = std::make_unique<QuorHost::UnityHost>(GetParam());
    (*plugin_)->UnityPluginLoad(host_->interfaces());
  }
  void TearDown() override {
    if (plugin_) (*plugin_)->UnityPluginUnload();
  }

  std::unique_ptr<PluginModule> plugin_;
  std::unique_ptr<QuorHost::UnityHost> host_;
};

TEST_P(WindowsPluginShell, AnswersAsNotConnectedWithoutAClient) {
  const auto& x = *plugin_;
  EXPECT_EQ(host_->registeredCallbacks(), 1u);

  bool ready = true;
  EXPECT_EQ(x->isCompositorReady(&ready), Quor_ErrorCode_Connect_NotConnected);
  EXPECT_TRUE(ready) << "output must stay untouched";
  EXPECT_EQ(x->isCompositorReady(nullptr), Quor_ErrorCode_Connect_NotConnected);

  LayerCreateInfo info{};
  EXPECT_EQ(x->getLayerForCreateInfo(&info), -1);
  EXPECT_EQ(x->getLayerForCreateInfo(nullptr), -1);

  int32_t size[2] = {11, 22};
  x->getIdealLayerDimensions(1, size);
  EXPECT_EQ(size[0], 11);
  EXPECT_EQ(size[1], 22);

  x->setLeftEyeTexture(1, nullptr);
  x->setRightEyeTexture(1, nullptr);
  x->setPoseForSubmit(1, nullptr);
  ASSERT_NE(x->getSubmitFunctionPtr(), nullptr);
  ASSERT_NE(x->getWfrpFunctionPtr(), nullptr);
  x->getSubmitFunctionPtr()(1);
  x->getWfrpFunctionPtr()(0);

  Pose last = x->getLastPose();
  unsigned char zero[sizeof(Pose)] = {};
  static_assert(sizeof(Pose) == 104);
  EXPECT_EQ(std::memcmp(&last, zero, sizeof(Pose)), 0);
}

TEST_P(WindowsPluginShell, LogsReachTheCollectorAndUnloadUnregisters) {
  EXPECT_EQ(LogCapture::instance().count("[QUOR Unity Native] Plugin load...", 'D'), 1);
  (*plugin_)->UnityPluginUnload();
  plugin_.reset();
  EXPECT_EQ(host_->registeredCallbacks(), 0u);
  EXPECT_EQ(LogCapture::instance().count("[QUOR Unity Native] Plugin unload..."), 1);
}

// Unloading must not unmap the plug-in: the message library's thread keeps
// running in its code until the process ends.
TEST(WindowsPluginModule, StaysMappedAfterTheHostUnloadsIt) {
  {
    PluginModule plugin(PluginModule::DefaultPath());
    QuorHost::UnityHost host(kUnityGfxRendererNull);
    plugin->UnityPluginLoad(host.interfaces());
    plugin->UnityPluginUnload();
  }
  EXPECT_NE(GetModuleHandleW(L"QuorUnityFuncs.dll"), nullptr);
}

// Direct3D 11: the shell makes the real compositor client, which finds no
// compositor on the ports it is given. Every export answers; a layer request
// waits for the compositor's time-out and fails cleanly; unloading ends the
// client's threads without a hang.
TEST(WindowsPluginShellWithClient, AnswersWithTheCompositorAway) {
  // Held dead for the whole test, so that no parallel test's peer binds one
  // of them and answers the clients that keep trying them.
  const QuorTest::DeadPort compositorPort, runtimePort;
  QuorTest::WriteConfig("COMPOSITOR_CLIENT_PORT=" + std::to_string(compositorPort.port) +
                        "\nRUNTIME_IPC_PORT=" + std::to_string(runtimePort.port) + "\nAUTOSTART_SERVICE=false\n");
  PluginModule plugin(PluginModule::DefaultPath());
  QuorHost::UnityHost host(kUnityGfxRendererD3D11);
  plugin->UnityPluginLoad(host.interfaces());

  bool ready = true;
  EXPECT_EQ(plugin->isCompositorReady(&ready), Quor_ErrorCode_None);
  EXPECT_FALSE(ready);
  LayerCreateInfo info{};
  EXPECT_EQ(plugin->getLayerForCreateInfo(&info), -1);
  EXPECT_EQ(LogCapture::instance().count("[QUOR Native] Error creating a layer: QuorPublic::ErrorCode::", 'D'), 1);
  plugin->getSubmitFunctionPtr()(1);
  plugin->getWfrpFunctionPtr()(0);
  Pose last = plugin->getLastPose();
  unsigned char zero[sizeof(Pose)] = {};
  EXPECT_EQ(std::memcmp(&last, zero, sizeof(Pose)), 0);

  plugin->UnityPluginUnload();
  EXPECT_EQ(plugin->isCompositorReady(&ready), Quor_ErrorCode_Connect_NotConnected);
}

INSTANTIATE_TEST_SUITE_P(Renderers, WindowsPluginShell,
                         testing::Values(kUnityGfxRendererNull, kUnityGfxRendererOpenGLCore),
                         [](const auto& info) { return std::string(QuorHost::RendererName(info.param)); });

}  // namespace
