// Launching the render loop: asynchronous runs in quick succession, from every state that leaves no loop
// running, start exactly one render thread and lose no result. The race is a check-then-act on atomics
// that ThreadSanitizer cannot see, so the suite counts threads and deliveries instead.
#include "renderertestsupport.h"

#include "details/detailssync.h"
#include "morvane/framework/runflags.h"

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

using namespace RendererTest;

namespace {

enum class Start { AfterConstruction, AfterEngineSwitch, AfterHoldAndResume };

struct LaunchCase {
  const char* name;
  Start start;
};

void PrintTo(const LaunchCase& launch, std::ostream* out) { *out << launch.name; }

class RenderLoopLaunch : public ::testing::TestWithParam<LaunchCase> {
protected:
  RenderLoopLaunch() : package(loadTestArchive()) { createGraphInstances(instances, *package); }
  ~RenderLoopLaunch() override { instances.clear(); }

  GraphInstance& graph() { return *instances[0]; }

  // Pushes a new amount with every output to compute and runs it without waiting.
  UInt pushAndRun(Renderer& renderer, float amount) {
    setFloat(graph(), "amount", amount);
    for (const auto& out : graph().getOutputs()) out->markDirty();
    renderer.push(graph());
    return renderer.run(RunFlag_NoWait, 0);
  }

  FakeEngine fake;
  PackagePtr package;
  GraphInstances instances;
};

TEST_P(RenderLoopLaunch, BackToBackRunsStartOneThreadAndDeliverEverything) {
  constexpr int Rounds = 1000;
  constexpr int RunsPerRound = 3;
  const std::size_t outputsPerRun = graph().getOutputs().size();
  runWithDeadline(
      [&] {
        RecordingCallbacks callbacks;
        std::unique_ptr<Renderer> renderer;
        for (int round = 0; round < Rounds; ++round) {
          const Start start = GetParam().start;
          if (!renderer || start != Start::AfterEngineSwitch) {
            renderer.reset();
            renderer = std::make_unique<Renderer>(defaultOptions(), fake.handle());
            renderer->setRenderCallbacks(&callbacks);
          } else {
            ASSERT_TRUE(renderer->switchEngineLibrary(fake.handle()));
          }
          float amount = static_cast<float>(round * RunsPerRound);
          int runs = 0;
          if (start == Start::AfterHoldAndResume) {
            renderer->hold();
            ASSERT_NE(pushAndRun(*renderer, amount++), 0u);  // queued under the hold
            renderer->resume();
            ++runs;
          }
          for (; runs < RunsPerRound; ++runs) ASSERT_NE(pushAndRun(*renderer, amount++), 0u);
          ASSERT_EQ(settledRenderThreadCount(1), 1u) << "round " << round;
          renderer->flush();

          ASSERT_EQ(callbacks.calls().size(), static_cast<std::size_t>((round + 1) * RunsPerRound) * outputsPerRun)
              << "round " << round;
          Grabbed sum = grabAll(output(graph(), "sum"));
          ASSERT_NE(sum.newest, nullptr);
          ASSERT_FLOAT_EQ(floatValue(*sum.newest), amount - 1 + 2.0f);  // the last amount + gain 1 + 1
          for (const auto& out : graph().getOutputs()) grabAll(*out);
        }
        renderer.reset();
        EXPECT_EQ(settledRenderThreadCount(0), 0u);
      },
      120);
}

INSTANTIATE_TEST_SUITE_P(Starts, RenderLoopLaunch,
                         ::testing::Values(LaunchCase{"AfterConstruction", Start::AfterConstruction},
                                           LaunchCase{"AfterEngineSwitch", Start::AfterEngineSwitch},
                                           LaunchCase{"AfterHoldAndResume", Start::AfterHoldAndResume}),
                         [](const ::testing::TestParamInfo<LaunchCase>& info) { return info.param.name; });

}  // namespace

namespace {

// A renderer over the fake engine with the test archive's one graph, rendered once.
struct RenderedScene {
  RenderedScene() : package(loadTestArchive()), renderer(defaultOptions(), fake.handle()) {
    createGraphInstances(instances, *package);
    renderer.push(graph());
    renderer.run(0, 0);
    for (const auto& out : graph().getOutputs()) grabAll(*out);
  }
  ~RenderedScene() { instances.clear(); }
  GraphInstance& graph() { return *instances[0]; }
  UInt pushAmount(float amount, UInt flags) {
    setFloat(graph(), "amount", amount);
    renderer.push(graph());
    return renderer.run(flags, 0);
  }

  FakeEngine fake;
  PackagePtr package;
  GraphInstances instances;
  Renderer renderer;
};

TEST(RenderLoopStops, HoldAndCancelWithNothingComputingLeaveTheNextStartAlone) {
  RenderedScene scene;
  const FakeEngineStatistics before = scene.fake.statistics();
  scene.renderer.hold();  // the loop sleeps: nothing to stop
  const UInt queued = scene.pushAmount(3.0f, RunFlag_NoWait);
  EXPECT_TRUE(scene.renderer.cancel(queued));  // queued under the hold: nothing computes it yet
  scene.renderer.resume();
  scene.renderer.flush();
  scene.pushAmount(4.0f, 0);

  const FakeEngineStatistics after = scene.fake.statistics();
  EXPECT_EQ(after.stops, before.stops);
  // One start for the canceled run's input change, one for the last run: no pass was cut short.
  EXPECT_EQ(after.starts, before.starts + 2);
  Grabbed sum = grabAll(output(scene.graph(), "sum"));
  ASSERT_NE(sum.newest, nullptr);
  EXPECT_FLOAT_EQ(floatValue(*sum.newest), 6.0f);  // amount 4 + gain 1 + 1
}

TEST(RenderLoopWaits, AStuckEngineIsReportedWhileTheWaitGoesOn) {
  RenderedScene scene;
  scene.fake.setParking(true);  // the engine does not return from its computation
  scene.pushAmount(5.0f, RunFlag_NoWait);
  ASSERT_TRUE(scene.fake.waitParked());

  const std::uint64_t reportsBefore = Details::Sync::stallReportCount();
  const auto delay = Details::Sync::stallDelay();
  Details::Sync::setStallDelay(std::chrono::milliseconds(20));
  ::testing::internal::CaptureStderr();
  // Lets the engine go on once the wait was reported.
  std::thread engineRecovers([&scene, reportsBefore] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Details::Sync::stallReportCount() == reportsBefore && std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
    scene.fake.setParking(false);
  });
  scene.renderer.flush();
  engineRecovers.join();
  const std::string reported = ::testing::internal::GetCapturedStderr();
  Details::Sync::setStallDelay(delay);

  EXPECT_GT(Details::Sync::stallReportCount(), reportsBefore);
  EXPECT_NE(reported.find("a render has not finished after"), std::string::npos) << reported;
  EXPECT_NE(reported.find("the render engine may be stuck"), std::string::npos) << reported;
  Grabbed sum = grabAll(output(scene.graph(), "sum"));
  ASSERT_NE(sum.newest, nullptr);  // the wait went on until the engine delivered
  EXPECT_FLOAT_EQ(floatValue(*sum.newest), 7.0f);
}

}  // namespace
