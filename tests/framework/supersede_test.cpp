// A computation that a newer run of the plug-in's flags makes obsolete is stopped once no newer run has
// come for the quiet delay, so that the last edit's result does not wait for it; a computation whose
// outputs the newer run does not all ask for is left alone, and so is one near its end. A parked fake
// engine holds the computation.
#include "renderertestsupport.h"

#include "morvane/framework/runflags.h"

#include <chrono>
#include <thread>

using namespace RendererTest;

namespace {

constexpr UInt PluginFlags = RunFlag_NoWait | RunFlag_Supersede | RunFlag_Prioritize | RunFlag_KeepComputing;
// Longer than the longest quiet delay the renderer waits.
constexpr auto BeyondQuietDelay = std::chrono::milliseconds(400);

class SupersedeTest : public ::testing::Test {
protected:
  SupersedeTest() : package(loadTestArchive()), renderer(defaultOptions(), fake.handle()) {
    createGraphInstances(instances, *package);
    renderer.push(graph());
    renderer.run(0, 0);
    for (const auto& out : graph().getOutputs()) grabAll(*out);
    renderer.setRenderCallbacks(&callbacks);
    fake.setParking(true);
  }
  ~SupersedeTest() override {
    fake.setParking(false);
    renderer.flush();
    instances.clear();
  }

  GraphInstance& graph() { return *instances[0]; }
  UInt editAndRun(const std::string& identifier, float value, std::size_t userData) {
    setFloat(graph(), identifier, value);
    renderer.push(graph());
    return renderer.run(PluginFlags, userData);
  }
  std::vector<std::size_t> deliveries() const {
    std::vector<std::size_t> order;
    for (const auto& call : callbacks.calls()) order.push_back(call.userData);
    return order;
  }
  bool finishedReported(UInt run) const {
    for (const auto& finished : callbacks.finished())
      if (finished.runUid == run) return true;
    return false;
  }
  // Waits until the engine was stopped, for a few seconds at most.
  bool waitStopped() const {
    for (int k = 0; k < 500 && fake.statistics().stops == 0; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fake.statistics().stops > 0;
  }

  FakeEngine fake;
  PackagePtr package;
  GraphInstances instances;
  RecordingCallbacks callbacks;
  Renderer renderer;
};

TEST_F(SupersedeTest, LastEditStopsTheObsoleteComputationAndDeliversItsOwnResult) {
  // A render of a second sets how long a render takes; the obsolete one is then far from its end.
  editAndRun("amount", 1.0f, 0);
  ASSERT_TRUE(fake.waitParked());
  std::this_thread::sleep_for(std::chrono::seconds(1));
  fake.step();
  const UInt obsolete = editAndRun("amount", 2.0f, 1);
  ASSERT_TRUE(fake.waitParked());
  const UInt last = editAndRun("amount", 3.0f, 2);
  ASSERT_TRUE(waitStopped());
  // The engine computes the last edit next; the obsolete run ended without a result and was reported.
  ASSERT_TRUE(fake.waitParked());
  fake.step();
  fake.setParking(false);
  renderer.flush();
  EXPECT_FALSE(renderer.isPending(obsolete));
  EXPECT_FALSE(renderer.isPending(last));
  EXPECT_TRUE(finishedReported(obsolete));
  EXPECT_EQ(deliveries(), std::vector<std::size_t>({0, 2}));
  Grabbed sum = grabAll(output(graph(), "sum"));
  ASSERT_NE(sum.newest, nullptr);
  EXPECT_FLOAT_EQ(floatValue(*sum.newest), 5.0f);  // amount 3 + gain 1 + 1
  EXPECT_FLOAT_EQ(fake.inputFloat(engineInputUid(renderer, graph(), "amount")), 3.0f);
}

TEST_F(SupersedeTest, ObsoleteComputationLongerThanTheRenderBeforeIsLeftToEnd) {
  // The render before took no time at all (the fake engine unparked): this one counts as ending.
  editAndRun("amount", 2.0f, 1);
  ASSERT_TRUE(fake.waitParked());
  editAndRun("amount", 3.0f, 2);
  std::this_thread::sleep_for(BeyondQuietDelay);
  EXPECT_EQ(fake.statistics().stops, 0u);
  fake.setParking(false);
  renderer.flush();
  EXPECT_EQ(deliveries(), std::vector<std::size_t>({1, 2}));
}

TEST_F(SupersedeTest, ComputationOfOutputsTheNewerRunDoesNotComputeIsLeftAlone) {
  // The gain alters "sum" and "shaded"; the amount only "sum".
  editAndRun("gain", 2.0f, 1);
  ASSERT_TRUE(fake.waitParked());
  editAndRun("amount", 4.0f, 2);
  std::this_thread::sleep_for(BeyondQuietDelay);
  EXPECT_EQ(fake.statistics().stops, 0u);
  fake.setParking(false);
  renderer.flush();
  const std::vector<std::size_t> order = deliveries();
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.front(), 1u);
  EXPECT_EQ(order.back(), 2u);
  Grabbed sum = grabAll(output(graph(), "sum"));
  ASSERT_NE(sum.newest, nullptr);
  EXPECT_FLOAT_EQ(floatValue(*sum.newest), 7.0f);  // amount 4 + gain 2 + 1
}

TEST_F(SupersedeTest, RunsWithoutKeepComputingCancelAtOnceAndArmNothing) {
  // Without keep-computing the run itself stops the computation: exactly one stop, however long after.
  editAndRun("amount", 2.0f, 1);
  ASSERT_TRUE(fake.waitParked());
  setFloat(graph(), "amount", 3.0f);
  renderer.push(graph());
  renderer.run(RunFlag_NoWait | RunFlag_Supersede | RunFlag_Prioritize, 2);
  std::this_thread::sleep_for(BeyondQuietDelay);
  EXPECT_EQ(fake.statistics().stops, 1u);
  fake.setParking(false);
  renderer.flush();
  EXPECT_EQ(deliveries(), std::vector<std::size_t>({2}));
}

}  // namespace
