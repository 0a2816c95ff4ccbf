// A host that quits without unloading the plug-in. At process exit Windows
// ends every other thread before the plug-in's static teardown runs, so a
// teardown that waits for its own threads' work (a registration's release
// sent by the request thread) would wait for ever.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "tests/support/RuntimeProcess.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"
#include "tests/windows/PluginModule.h"
#include "tools/host/UnityHost.h"

namespace {

using namespace std::chrono_literals;

// Loads the plug-in with Direct3D 11, so that it makes its clients and they
// register with the runtime, then ends as a host's main returning does,
// without unloading: through the C runtime's exit, which ends the other
// threads and then runs the plug-in's detach. (A child body that returns
// ends through the test programs' own end, which skips both.)
QUOR_TEST_CHILD(HostQuittingWithoutUnload) {
  QuorTest::PluginModule plugin(QuorTest::PluginModule::DefaultPath());
  QuorHost::UnityHost host(kUnityGfxRendererD3D11);
  plugin->UnityPluginLoad(host.interfaces());
  // The headset client's registrations go out on its heartbeat thread.
  Sleep(3000);
  QuorTest::ChildSay("quitting");
  std::exit(7);
}

TEST(WindowsPluginModule, AHostThatQuitsWithoutUnloadingEnds) {
  const int runtimePort = QuorTest::FreePort();
  QuorTest::WriteConfig("COMPOSITOR_CLIENT_PORT=" + std::to_string(QuorTest::FreePort()) +
                        "\nRUNTIME_IPC_PORT=" + std::to_string(runtimePort) + "\nAUTOSTART_SERVICE=false\n");
  QuorHeadsetTest::RuntimeProcess runtime(runtimePort);
  QuorTest::ChildProcess host("HostQuittingWithoutUnload");
  ASSERT_EQ(host.readLine(60s), "quitting");
  EXPECT_EQ(host.wait(30s), 7) << "the host hung at exit";
}

}  // namespace
