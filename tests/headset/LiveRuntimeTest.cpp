// The headset client against quor-runtime, a real second process: the
// records it publishes, the commands it answers, and its death and restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <windows.h>

#include "headset/ClientHeadset.h"
#include "tests/support/RuntimeProcess.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace std::chrono_literals;
using Quor::ClientHeadset;
using Quor::DataType;
using QuorHeadsetTest::RuntimeProcess;
using QuorPublic::ErrorCode;
using QuorTest::LogCapture;

constexpr int kAllCapabilities = 1 | 2 | 4;

template <class F>
bool Eventually(F condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return condition();
}

// The requester's line when a reply came too late and its socket was
// replaced: the proof that a loaded machine lost an exchange, which costs the
// client its regions until the heartbeat registers again.
constexpr char kLostExchange[] = "RemoteRequester(Headset) disconnected from";

// Whether the records since the last collection prove a lost exchange. When
// `suspect`, waits a while for the line, which can trail what it explains.
bool LostAnExchange(bool suspect) {
  bool lost = false;
  for (const auto& record :
       suspect ? LogCapture::instance().collectUntil(kLostExchange, 'D') : LogCapture::instance().collect()) {
    lost = lost || (record.level == 'D' && record.text.find(kLostExchange) != std::string::npos);
  }
  return lost;
}

class LiveRuntime : public ::testing::Test {
 protected:
  void start(const std::vector<std::string>& extra = {}) {
    port = QuorTest::FreePort();
    QuorTest::WriteConfig("RUNTIME_IPC_PORT=" + std::to_string(port) + "\nAUTOSTART_SERVICE=false\n");
    runtime = std::make_unique<RuntimeProcess>(port, extra);
    client = ClientHeadset::make();
    ASSERT_TRUE(client);
  }
  void SetUp() override {
    start();
    ASSERT_EQ(client->Initialise(kAllCapabilities), ErrorCode::None);
    // A command has 100 ms: on a loaded machine the first registrations can
    // miss a runtime that has only just started, and the heartbeat retries.
    ASSERT_TRUE(Eventually(
        [&] {
          Pose pose;
          QuorPublic::GazeVector left, right;
          return client->GetHmdPose(&pose) == ErrorCode::None &&
                 client->GetGazeVectors(&left, &right) == ErrorCode::None;
        },
        10s));
  }

  int port = 0;
  std::unique_ptr<RuntimeProcess> runtime;
  std::unique_ptr<ClientHeadset> client;
};

// On a loaded machine an exchange can outlast the 100 ms command time-out:
// the client then counts the connection as lost, clears its regions and says
// so, and reads answer Connect_NotConnected until the next heartbeat has
// registered again. A read refused that way is taken only with that record
// to show for it.
bool LostConnectionLogged() {
  return LogCapture::instance().count("cleared shared mem due to lost connection", 'D') > 0;
}

float Norm(const float* v, int n) {
  float sum = 0;
  for (int i = 0; i < n; ++i) sum += v[i] * v[i];
  return std::sqrt(sum);
}

TEST_F(LiveRuntime, PoseMovesAndTheHeadsetReadsAsReady) {
  Pose first, later;
  ASSERT_EQ(client->GetHmdPose(&first), ErrorCode::None);
  std::this_thread::sleep_for(100ms);
  ASSERT_EQ(client->GetHmdPose(&later), ErrorCode::None);
  EXPECT_GT(later.frameId, first.frameId + 50) << "1000 poses a second";
  EXPECT_GT(later.timestamp, first.timestamp);
  EXPECT_NEAR(Norm(later.orientation, 4), 1.0f, 1e-4);
  EXPECT_NE(std::memcmp(first.orientation, later.orientation, sizeof first.orientation), 0) << "the head sways";
  EXPECT_NEAR(later.standingPosition[1], 1.65f + later.position[1], 1e-4) << "standing height over the floor offset";

  using Query = ErrorCode (ClientHeadset::*)(bool*);
  for (Query query : {&ClientHeadset::IsHardwareConnected, &ClientHeadset::IsHardwareReady,
                      &ClientHeadset::IsMotionReady, &ClientHeadset::IsEyeTrackingEnabled,
                      &ClientHeadset::IsEyeTrackingCalibrated, &ClientHeadset::IsEyeTrackingReady,
                      &ClientHeadset::IsPositionReady}) {
    bool answer = false;
    EXPECT_EQ((client.get()->*query)(&answer), ErrorCode::None);
    EXPECT_TRUE(answer);
  }
  QuorPublic::SystemHealth health;
  ASSERT_EQ(client->GetSystemHealth(&health, false), ErrorCode::None);
  EXPECT_EQ(health.headsetStatus, 1);
  EXPECT_EQ(health.eyeStatus, 1);
  EXPECT_EQ(health.positionStatus, 1);
  EXPECT_EQ(health.eyeHardwareStatus, 1);
  EXPECT_EQ(health.positionHardwareStatus, 1);
}

TEST_F(LiveRuntime, GazeFollowsTheEyeCamera) {
  QuorPublic::GazeVector left, right;
  ASSERT_EQ(client->GetGazeVectors(&left, &right), ErrorCode::None);
  EXPECT_NEAR(Norm(left.vector, 3), 1.0f, 1e-4);
  EXPECT_NE(left.vector[0], right.vector[0]) << "the eyes converge";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(client->WaitForEyeFrame(), ErrorCode::None);
  QuorPublic::GazeVector next;
  ASSERT_EQ(client->GetGazeVector(1, &next), ErrorCode::None);
  EXPECT_GE(next.frameId, left.frameId + 2);
  QuorPublic::GazeConvergence convergence;
  ASSERT_EQ(client->GetGazeConvergence(&convergence), ErrorCode::None);
  EXPECT_NEAR(Norm(convergence.rayDirection, 3), 1.0f, 1e-4);
}

TEST_F(LiveRuntime, MetricsGiveTheHeadsetsOptics) {
  float iod = 0;
  ASSERT_EQ(client->GetIOD(&iod), ErrorCode::None);
  EXPECT_FLOAT_EQ(iod, 0.064f);
  QuorPublic::RawProjection raw;
  ASSERT_EQ(client->GetRawProjectionValues(&raw, nullptr), ErrorCode::None);
  const float fieldOfView = 2 * std::atan(raw.right) * 180 / 3.14159265f;
  EXPECT_NEAR(fieldOfView, 100, 1);
  QuorPublic::Matrix4 left, right;
  ASSERT_EQ(client->GetEyeToHeadMatrices(&left, &right), ErrorCode::None);
  EXPECT_FLOAT_EQ(right.m[12] - left.m[12], 0.064f);
  ASSERT_EQ(client->GetProjectionMatricesRH(0.1f, 100, &left, nullptr), ErrorCode::None);
  EXPECT_NEAR(left.m[0], 1 / raw.right, 1e-5);
  EXPECT_EQ(left.m[11], -1);
}

TEST_F(LiveRuntime, ImagesArriveWholeWithAMovingPattern) {
  LogCapture::instance().collect();  // a loss before the images were asked for excuses nothing
  ASSERT_EQ(client->RegisterResearchCapabilities(1 | 2), ErrorCode::None);
  QuorPublic::ImageData eye{}, position{};
  uint64_t firstStamp = 0;
  // A copy that overlapped the runtime's writing is refused; how many do
  // depends on the machine's load, so this reads until enough were whole.
  int whole = 0;
  bool lost = false;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (whole < 30 && std::chrono::steady_clock::now() < deadline) {
    const ErrorCode result = client->GetEyeImageData(&eye);
    if (result == ErrorCode::Data_UnreadableNotFound) continue;
    if (result == ErrorCode::Connect_NotConnected && (lost || (lost = LostConnectionLogged()))) continue;
    lost = false;
    ++whole;
    ASSERT_EQ(result, ErrorCode::None);
    if (!firstStamp) firstStamp = eye.timestamp;
    ASSERT_EQ(eye.byteCount, 640u * 2 * 360);
    // Diagonal bands: each pixel one more than its left neighbour.
    for (int column = 1; column < 1280; column += 97) {
      EXPECT_EQ(static_cast<uint8_t>(eye.data[column] - eye.data[column - 1]), 1);
    }
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(whole, 30);
  EXPECT_GT(eye.timestamp, firstStamp);
  ErrorCode positionResult;
  do {
    positionResult = client->GetPositionImageData(&position);
    if (positionResult == ErrorCode::Connect_NotConnected && !lost) lost = LostConnectionLogged();
  } while ((positionResult == ErrorCode::Data_UnreadableNotFound ||
            (positionResult == ErrorCode::Connect_NotConnected && lost)) &&
           std::chrono::steady_clock::now() < deadline);
  ASSERT_EQ(positionResult, ErrorCode::None);
  EXPECT_EQ(position.kind, 1);
  EXPECT_EQ(position.byteCount, 1280u * 720);
}

// A copy the client accepts as whole is one frame from top to bottom: every
// row shows the pattern of the frame its stamps name. Read back to back, so
// that many copies overlap the runtime writing the next frame; both sizes,
// because a plain memory copy of the larger one runs back to front.
TEST_F(LiveRuntime, AnImageAcceptedAsWholeIsOneFrame) {
  ASSERT_EQ(client->RegisterResearchCapabilities(1 | 2), ErrorCode::None);
  struct Kind {
    const char* what;
    ErrorCode (ClientHeadset::*read)(QuorPublic::ImageData*);
    uint64_t width, height;
  } kinds[] = {{"eye", &ClientHeadset::GetEyeImageData, 1280, 360},
               {"position", &ClientHeadset::GetPositionImageData, 1280, 720}};
  for (const Kind& kind : kinds) {
    // A round that accepted too few because a lost exchange took the region
    // away runs again, at most three; a torn copy fails in any round.
    for (int round = 1;; ++round) {
      QuorPublic::ImageData image{};
      ASSERT_TRUE(Eventually([&] { return (client.get()->*kind.read)(&image) == ErrorCode::None; }, 10s)) << kind.what;
      LogCapture::instance().collect();
      int whole = 0, mixed = 0, failed = 0;
      ErrorCode lastFailure = ErrorCode::None;
      const auto deadline = std::chrono::steady_clock::now() + 1500ms;
      while (std::chrono::steady_clock::now() < deadline) {
        if (const ErrorCode read = (client.get()->*kind.read)(&image); read != ErrorCode::None) {
          ++failed;
          lastFailure = read;
          // Only a torn copy is retried at once: a reader spinning on a region
          // it lost would starve the heartbeat that registers it again.
          if (read != ErrorCode::Data_UnreadableNotFound) std::this_thread::sleep_for(1ms);
          continue;
        }
        ++whole;
        const uint64_t shift = (image.timestamp / 1000 - 1) * 4;
        for (uint64_t row : {uint64_t{0}, kind.height / 3, 2 * kind.height / 3, kind.height - 1}) {
          if (image.data[row * kind.width] != static_cast<uint8_t>(row + shift)) {
            ++mixed;
            break;
          }
        }
      }
      EXPECT_EQ(mixed, 0) << kind.what << ": of " << whole << " copies";
      if (whole <= 50 && round < 3 && LostAnExchange(true)) continue;
      EXPECT_GT(whole, 50) << kind.what << " in round " << round << ": " << failed << " reads failed, the last with "
                           << static_cast<int>(lastFailure);
      break;
    }
  }
}

TEST_F(LiveRuntime, CommandsChangeTheHeadset) {
  // A command waits 100 ms for its reply; on a loaded machine (an emulator,
  // two busy cores) the runtime's first answers can take longer.
  EXPECT_TRUE(Eventually([&] { return client->CheckSoftwareVersions() == ErrorCode::None; }, 5000ms));
  QuorPublic::SoftwareVersions versions;
  ASSERT_EQ(client->GetSoftwareVersions(&versions), ErrorCode::None);
  EXPECT_EQ(versions.runtimeMinor, 17);
  EXPECT_GT(versions.firmware, 0);
  QuorPublic::HardwareInfo info;
  ASSERT_EQ(client->GetHardwareInfo(&info), ErrorCode::None);
  EXPECT_STRNE(info.serialNumber, "");
  EXPECT_EQ(client->GetRequestedCapabilities(false), kAllCapabilities);

  EXPECT_EQ(client->setEyeLEDBrightness(0.25f, 0.5f), ErrorCode::None);
  EXPECT_EQ(client->setEyeLEDBrightness(2.0f, 0.5f), ErrorCode::API_InvalidArgument);
  QuorPublic::LedBrightness led;
  ASSERT_EQ(client->getEyeLEDBrightnessInfo(&led), ErrorCode::None);
  EXPECT_FLOAT_EQ(led.currentLeft, 0.25f);
  EXPECT_FLOAT_EQ(led.currentRight, 0.5f);
  EXPECT_EQ(client->turnOffEyeLEDs(), ErrorCode::None);
  ASSERT_EQ(client->getEyeLEDBrightnessInfo(&led), ErrorCode::None);
  EXPECT_EQ(led.currentLeft, 0);

  client->StartRecording(Quor::VideoType::Pos, Quor::RecordingOptions::BothSeparate);
  EXPECT_EQ(client->getRecordingState(Quor::VideoType::Pos).value_or(Quor::RecordingState::Off),
            Quor::RecordingState::Recording);
  EXPECT_EQ(client->getRecordingState(Quor::VideoType::Eye).value_or(Quor::RecordingState::Recording),
            Quor::RecordingState::Off);
  client->stopRecording(Quor::VideoType::Pos);
  EXPECT_EQ(client->getRecordingState(Quor::VideoType::Pos).value_or(Quor::RecordingState::Recording),
            Quor::RecordingState::Off);
  client->startPlaying(Quor::VideoType::Eye, "C:\\recordings\\eye.avi", true);
  client->pausePlaying(Quor::VideoType::Eye);
  EXPECT_EQ(client->getPlayingState(Quor::VideoType::Eye).value_or(Quor::PlayingState::Off), Quor::PlayingState::Pause);
  LogCapture::instance().collect();
  client->startPlaying(Quor::VideoType::Pos, "", false);
  EXPECT_EQ(LogCapture::instance().count("startPlaying: CheckError: QuorPublic::ErrorCode::API_InvalidArgument", 'E'), 1);

  EXPECT_EQ(client->SetProfile(3), ErrorCode::None);
  EXPECT_EQ(client->SetProfile(-1), ErrorCode::User_ErrorLoadingProfile);
  for (auto command : {&ClientHeadset::TareOrientationSensor, &ClientHeadset::TarePositionSensors,
                       &ClientHeadset::TurnOffPositionTrackingLEDs, &ClientHeadset::TurnOnPositionTrackingLEDs,
                       &ClientHeadset::turnOnEyeLEDs}) {
    EXPECT_EQ((client.get()->*command)(), ErrorCode::None);
  }
}

TEST_F(LiveRuntime, CalibrationRunsItsPointsToTheEnd) {
  ASSERT_EQ(client->EnsureEyeTrackingCalibration(), ErrorCode::None);
  bool flag = false;
  ASSERT_EQ(client->IsEyeTrackingCalibrating(&flag), ErrorCode::None);
  EXPECT_TRUE(flag);
  // The headset state shows it at the simulation's next millisecond.
  EXPECT_TRUE(Eventually([&] { return client->IsEyeTrackingCalibrated(&flag) == ErrorCode::None && !flag; }, 1000ms));
  QuorPublic::CalibrationTick tick = client->TickCalibration(0.1f);
  EXPECT_FALSE(tick.stop);
  const float firstX = tick.x, firstScale = tick.scale;
  tick = client->TickCalibration(0.5f);
  EXPECT_LT(tick.scale, firstScale) << "the point shrinks while it is shown";
  tick = client->TickCalibration(1.0f);
  EXPECT_NE(tick.x, firstX) << "the point moves on";
  int ticks = 0;
  while (!tick.stop && ticks++ < 100) tick = client->TickCalibration(0.5f);
  EXPECT_TRUE(tick.stop);
  EXPECT_TRUE(Eventually([&] { return client->IsEyeTrackingCalibrated(&flag) == ErrorCode::None && flag; }, 1000ms));
  ASSERT_EQ(client->IsEyeTrackingCalibrating(&flag), ErrorCode::None);
  EXPECT_FALSE(flag);
}

TEST_F(LiveRuntime, AKilledRuntimeIsRejoinedAfterItsRestart) {
  Pose pose;
  ASSERT_EQ(client->GetHmdPose(&pose), ErrorCode::None);
  // Readers on another thread all along: they see only these results, while
  // the connection is lost and found again under them.
  std::atomic<bool> reading{true};
  std::atomic<int> unexpected{0}, reads{0};
  std::thread reader([&] {
    while (reading) {
      Pose mine;
      QuorPublic::GazeVector gaze;
      const ErrorCode results[] = {client->GetHmdPose(&mine), client->GetGazeVector(1, &gaze), client->WaitForEyeFrame()};
      for (ErrorCode result : results) {
        if (result != ErrorCode::None && result != ErrorCode::Connect_NotConnected && result != ErrorCode::API_Timeout) {
          ++unexpected;
        }
      }
      ++reads;
    }
  });
  LogCapture::instance().collect();
  runtime->kill();
  // The next heartbeat finds the runtime gone and closes the regions.
  EXPECT_TRUE(Eventually([&] { return client->GetHmdPose(&pose) == ErrorCode::Connect_NotConnected; }, 2000ms));
  std::this_thread::sleep_for(1200ms);  // more heartbeats into the void
  EXPECT_EQ(client->GetHmdPose(&pose), ErrorCode::Connect_NotConnected);
  EXPECT_EQ(LogCapture::instance().count("cleared shared mem due to lost connection", 'D'), 1);

  runtime = std::make_unique<RuntimeProcess>(port);
  ASSERT_TRUE(Eventually([&] { return client->GetHmdPose(&pose) == ErrorCode::None; }, 5500ms));
  QuorPublic::GazeVector gaze;
  EXPECT_TRUE(Eventually([&] { return client->GetGazeVector(1, &gaze) == ErrorCode::None; }, 1000ms));
  bool ready = false;
  EXPECT_EQ(client->IsHardwareReady(&ready), ErrorCode::None);
  reading = false;
  reader.join();
  EXPECT_EQ(unexpected, 0);
  EXPECT_GT(reads, 10);
}

// Killed and back before a heartbeat misses it: the client hears only that the
// runtime does not know it (3002) and must register again at once, not at the
// next forced pass, with fresh regions and a fresh eye frame signal.
TEST_F(LiveRuntime, AQuickRestartIsRejoinedAtTheNextHeartbeat) {
  LogCapture::instance().collect();
  // Forced passes come every 5 s: three restarts 2.6 s apart, each given
  // 2 s, cannot all be rescued by one.
  for (int restart = 0; restart < 3; ++restart) {
    runtime->kill();
    runtime = std::make_unique<RuntimeProcess>(port);
    const auto restarted = std::chrono::steady_clock::now();
    Pose before, after;
    EXPECT_TRUE(Eventually(
        [&] {
          if (client->GetHmdPose(&before) != ErrorCode::None) return false;
          std::this_thread::sleep_for(50ms);
          return client->GetHmdPose(&after) == ErrorCode::None && after.frameId != before.frameId &&
                 client->WaitForEyeFrame() == ErrorCode::None;
        },
        2000ms))
        << "restart " << restart << ": the pose stands still or eye frames stay away";
    std::this_thread::sleep_until(restarted + 2600ms);
  }
  for (const auto& record : LogCapture::instance().collect()) {
    EXPECT_NE(record.level, 'E') << record.text;
  }
}

// A runtime that answers slowly but within the command time-out counts as
// healthy, and the heartbeat's forced registration pass then takes about
// eleven slow exchanges: pose reads on another thread must not wait for them.
// A loaded machine can stall one exchange past the time-out all the same; the
// client then rightly drops its regions and builds a new socket, which its
// requester logs. A round in which that happened proves nothing either way
// and runs again, at most three rounds, the last one checked whatever came.
TEST(SlowRuntime, PoseReadsNeverWaitForARegistrationPass) {
  constexpr auto kDelay = 40ms;
  const int port = QuorTest::FreePort();
  QuorTest::WriteConfig("RUNTIME_IPC_PORT=" + std::to_string(port) + "\nAUTOSTART_SERVICE=false\n");
  RuntimeProcess runtime(port, {"--delay-ms", std::to_string(kDelay.count())});
  auto client = ClientHeadset::make();
  ASSERT_TRUE(client);
  client->Initialise(2);
  for (int round = 1;; ++round) {
    Pose pose;
    ASSERT_TRUE(Eventually([&] { return client->GetHmdPose(&pose) == ErrorCode::None; }, 10s));
    LogCapture::instance().collect();
    // Six seconds take in at least one forced pass (one every 5 s).
    std::chrono::steady_clock::duration longest{};
    int reads = 0, failed = 0;
    const auto end = std::chrono::steady_clock::now() + 6s;
    while (std::chrono::steady_clock::now() < end) {
      const auto before = std::chrono::steady_clock::now();
      failed += client->GetHmdPose(&pose) != ErrorCode::None;
      longest = std::max(longest, std::chrono::steady_clock::now() - before);
      ++reads;
      std::this_thread::sleep_for(1ms);
    }
    // A read that waited for the pass would wait through most of its eleven
    // exchanges; a read descheduled on a loaded machine stays far below that.
    const bool lost = LostAnExchange(failed != 0 || longest >= 3 * kDelay);
    const auto longestUs = std::chrono::duration_cast<std::chrono::microseconds>(longest);
    std::printf("round %d: longest GetHmdPose over %d reads with %lld ms replies: %lld us, %d failed%s\n", round, reads,
                static_cast<long long>(kDelay.count()), static_cast<long long>(longestUs.count()), failed,
                lost ? ", an exchange was lost" : "");
    if (lost && round < 3) continue;
    EXPECT_FALSE(lost) << "three rounds in a row lost an exchange";
    EXPECT_EQ(failed, 0) << "a slow runtime is a connected one";
    EXPECT_LT(longest, 3 * kDelay) << "a read waited behind the registration pass";
    break;
  }
}

// Faults the runtime injects, and what the client makes of them. One case a
// process: the configuration file (the port) is read at most every 3 s.
void ExpectFault(const std::vector<std::string>& options, ErrorCode expected, const char* errorLine) {
  const int port = QuorTest::FreePort();
  QuorTest::WriteConfig("RUNTIME_IPC_PORT=" + std::to_string(port) + "\nAUTOSTART_SERVICE=false\n");
  RuntimeProcess runtime(port, options);
  auto client = ClientHeadset::make();
  ASSERT_TRUE(client);
  client->Initialise(2);
  LogCapture::instance().collect();
  EXPECT_EQ(client->TareOrientationSensor(), expected);
  if (errorLine) {
    EXPECT_EQ(LogCapture::instance().count(errorLine, 'E'), 1);
  }
}

TEST(LiveRuntimeFaults, AnInjectedErrorCodeIsTheResult) {
  ExpectFault({"--error-code", "2006"}, ErrorCode::Hardware_Disconnected, nullptr);
}

TEST(LiveRuntimeFaults, ALateReplyIsALostConnection) {
  ExpectFault({"--delay-ms", "150"}, ErrorCode::Connect_NotConnected, nullptr);
}

TEST(LiveRuntimeFaults, GarbageIsAnErrorOfTheOperation) {
  ExpectFault({"--garbage-every", "1"}, ErrorCode::UnknownError, "TareOrientationSensor: Unable to parse response");
}

TEST(LiveRuntimeFaults, DroppedRepliesCostOnlyTheRequestsConcerned) {
  const int port = QuorTest::FreePort();
  QuorTest::WriteConfig("RUNTIME_IPC_PORT=" + std::to_string(port) + "\nAUTOSTART_SERVICE=false\n");
  RuntimeProcess runtime(port, {"--drop-every", "3"});
  auto client = ClientHeadset::make();
  ASSERT_TRUE(client);
  client->Initialise(2);
  LogCapture::instance().collect();
  int answered = 0, lost = 0;
  for (int i = 0; i < 12; ++i) {
    const ErrorCode result = client->SetProfile(1);
    answered += result == ErrorCode::None;
    lost += result == ErrorCode::Connect_NotConnected;
  }
  EXPECT_EQ(answered + lost, 12);
  EXPECT_GE(answered, 6);
  // A lost reply also costs the registrations, which the next answered
  // command renews: a dropped request may be one of those instead of a
  // SetProfile, and then shows as regions cleared.
  const int cleared = LogCapture::instance().count("cleared shared mem due to lost connection", 'D');
  EXPECT_GE(lost + cleared, 1) << "every third request goes unanswered";
}

// quor-runtime installed as the service named in the configuration, on a
// free port, with AUTOSTART_SERVICE set.
struct InstalledRuntime {
  explicit InstalledRuntime(const std::string& base)
      : port(QuorTest::FreePort()), name(base + std::to_string(GetCurrentProcessId())) {
    installed = QuorHeadsetTest::RunRuntimeProgram({"--install", name, "--port", std::to_string(port)}) == 0;
    QuorTest::WriteConfig("RUNTIME_IPC_PORT=" + std::to_string(port) +
                          "\nAUTOSTART_SERVICE=true\nRUNTIME_SERVICE_NAME=" + name + "\n");
  }
  // A client that Initialise has connected to the service it started.
  std::unique_ptr<ClientHeadset> connect() {
    auto client = ClientHeadset::make();
    if (!client || client->Initialise(2) != ErrorCode::None) return nullptr;
    Pose pose;
    if (!Eventually([&] { return client->GetHmdPose(&pose) == ErrorCode::None; }, 15000ms)) return nullptr;
    return client;
  }
  // --uninstall stops the service before it removes it.
  int uninstall() { return QuorHeadsetTest::RunRuntimeProgram({"--uninstall", name}); }

  int port;
  std::string name;
  bool installed = false;
};

// Installed as a service, the runtime is what Initialise starts by name.
TEST(RuntimeService, InitialiseStartsTheInstalledRuntime) {
  InstalledRuntime service("QuorRuntimeTest");
  ASSERT_TRUE(service.installed);
  {
    auto client = service.connect();
    ASSERT_TRUE(client);
    EXPECT_EQ(client->TareOrientationSensor(), ErrorCode::None);
  }
  EXPECT_EQ(service.uninstall(), 0);
  EXPECT_TRUE(Eventually([&] { return QuorHeadsetTest::RawRequest(service.port, "x", 100).empty(); }, 5000ms))
      << "the stopped service no longer answers";
}

// A runtime service that died is started again through the service manager
// once it has been gone for a while, when AUTOSTART_SERVICE is set.
TEST(RuntimeService, ALostRuntimeIsStartedAgain) {
  InstalledRuntime service("QuorRuntimeLost");
  ASSERT_TRUE(service.installed);
  {
    auto client = service.connect();
    ASSERT_TRUE(client);
    ASSERT_TRUE(QuorHeadsetTest::KillServiceProcess(service.name));
    Pose pose;
    EXPECT_TRUE(Eventually([&] { return client->GetHmdPose(&pose) == ErrorCode::Connect_NotConnected; }, 3000ms));
    EXPECT_TRUE(Eventually([&] { return client->GetHmdPose(&pose) == ErrorCode::None; }, 15000ms))
        << "the runtime was not started again";
  }
  EXPECT_EQ(service.uninstall(), 0);
}

}  // namespace
