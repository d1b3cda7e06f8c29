// Superseding and prioritized runs: canceled pending work is re-queued as duplicates that carry or give
// back their input changes. A parked fake engine keeps the first job computing while the test queues.
#include "renderertestsupport.h"

#include "morvane/framework/runflags.h"

#include <algorithm>

using namespace RendererTest;

namespace {

class RequeueTest : public ::testing::Test {
protected:
  RequeueTest() : package(loadTestArchive()), renderer(defaultOptions(), fake.handle()) {
    createGraphInstances(instances, *package);  // the instance kept computing
    createGraphInstances(instances, *package);  // the instance whose work is re-queued
    renderer.push(*instances[0]);
    renderer.push(*instances[1]);
    renderer.run(0, 0);
    for (int i = 0; i < 2; ++i) grabEverything(*instances[i]);
    renderer.setRenderCallbacks(&callbacks);
    fake.setParking(true);
    setFloat(computing(), "amount", 9.0f);
    renderer.push(computing());
    computingRun = renderer.run(RunFlag_NoWait, 0);
    EXPECT_TRUE(fake.waitParked());
  }
  ~RequeueTest() override {
    fake.setParking(false);
    renderer.flush();
    instances.clear();
  }

  GraphInstance& computing() { return *instances[0]; }
  GraphInstance& edited() { return *instances[1]; }
  static void grabEverything(GraphInstance& instance) {
    for (const auto& out : instance.getOutputs()) grabAll(*out);
  }
  UInt pushAndRun(UInt flags, std::size_t userData) {
    renderer.push(edited());
    return renderer.run(flags | RunFlag_NoWait, userData);
  }
  float engineInput(const std::string& identifier) {
    return fake.inputFloat(engineInputUid(renderer, edited(), identifier));
  }
  // The user data of the outputComputed calls for the edited instance, in order.
  std::vector<std::size_t> editedDeliveries() const {
    std::vector<std::size_t> order;
    for (const auto& call : callbacks.calls())
      if (call.graph == instances[1].get()) order.push_back(call.userData);
    return order;
  }
  void finish() {
    fake.setParking(false);
    renderer.flush();
  }

  FakeEngine fake;
  PackagePtr package;
  GraphInstances instances;
  RecordingCallbacks callbacks;
  Renderer renderer;
  UInt computingRun = 0;
};

TEST_F(RequeueTest, SliderDragSupersedesPendingEditsAndKeepsTheComputingJob) {
  std::vector<UInt> runs;
  for (int i = 1; i <= 5; ++i) {
    setFloat(edited(), "amount", static_cast<float>(i));
    runs.push_back(pushAndRun(15, i));
  }
  EXPECT_TRUE(renderer.isPending(computingRun));
  finish();
  for (UInt run : runs) EXPECT_FALSE(renderer.isPending(run));
  // The superseded edits were dropped: only the last one computed, after the job kept computing.
  EXPECT_EQ(editedDeliveries(), std::vector<std::size_t>({5}));
  Grabbed sum = grabAll(output(edited(), "sum"));
  ASSERT_NE(sum.newest, nullptr);
  EXPECT_FLOAT_EQ(floatValue(*sum.newest), 7.0f);  // amount 5 + gain 1 + 1
  EXPECT_FLOAT_EQ(engineInput("amount"), 5.0f);
  Grabbed kept = grabAll(output(computing(), "sum"));
  ASSERT_NE(kept.newest, nullptr);
  EXPECT_FLOAT_EQ(floatValue(*kept.newest), 11.0f);
}

TEST_F(RequeueTest, PrioritizedRunGoesFirstAndTheDuplicateKeepsTheRunPending) {
  enableOnly(edited(), {"sum"});
  setFloat(edited(), "amount", 2.0f);
  const UInt earlier = pushAndRun(0, 1);
  enableOnly(edited(), {"mask"});
  static_cast<InputInstanceString&>(input(edited(), "motif")).setValue("zzz");
  const UInt later = pushAndRun(RunFlag_Prioritize | RunFlag_KeepComputing, 2);
  EXPECT_TRUE(renderer.isPending(earlier));
  fake.step();  // the computing job
  ASSERT_TRUE(fake.waitParked());
  fake.step();  // the prioritized run
  ASSERT_TRUE(fake.waitParked());
  EXPECT_TRUE(renderer.isPending(earlier));  // its duplicate has not run yet
  finish();
  EXPECT_FALSE(renderer.isPending(later));
  EXPECT_FALSE(renderer.isPending(earlier));
  EXPECT_EQ(editedDeliveries(), std::vector<std::size_t>({2, 1}));
  Grabbed sum = grabAll(output(edited(), "sum"));
  ASSERT_NE(sum.newest, nullptr);
  EXPECT_FLOAT_EQ(floatValue(*sum.newest), 4.0f);  // the duplicate computes with its own amount 2
  EXPECT_FLOAT_EQ(engineInput("amount"), 2.0f);
}

TEST_F(RequeueTest, SupersededDuplicateGivesItsChangesToTheNewJob) {
  // The first pending edit keeps one output nobody else computes; the second is wholly superseded,
  // and its change of amount, which the new run does not touch, must still reach the engine.
  enableOnly(edited(), {"mask", "shaded"});
  static_cast<InputInstanceString&>(input(edited(), "motif")).setValue("first");
  const UInt first = pushAndRun(0, 1);
  enableOnly(edited(), {"shaded", "sum"});
  setFloat(edited(), "gain", 3.0f);
  setFloat(edited(), "amount", 2.0f);
  const UInt second = pushAndRun(0, 2);
  setFloat(edited(), "gain", 9.0f);
  const UInt superseding = pushAndRun(RunFlag_Supersede | RunFlag_KeepComputing, 3);
  finish();
  for (UInt run : {first, second, superseding}) EXPECT_FALSE(renderer.isPending(run));
  EXPECT_EQ(editedDeliveries(), std::vector<std::size_t>({1, 3, 3}));  // mask from the duplicate, then shaded and sum
  EXPECT_FLOAT_EQ(engineInput("amount"), 2.0f);
  EXPECT_FLOAT_EQ(engineInput("gain"), 9.0f);
  Grabbed sum = grabAll(output(edited(), "sum"));
  ASSERT_NE(sum.newest, nullptr);
  EXPECT_FLOAT_EQ(floatValue(*sum.newest), 12.0f);  // amount 2 + gain 9 + 1
}

TEST_F(RequeueTest, ChangesUndoneByALaterCanceledPushLeaveNothingToSend) {
  setFloat(edited(), "amount", 2.0f);
  pushAndRun(0, 1);
  setFloat(edited(), "amount", 0.5f);
  pushAndRun(0, 2);
  setFloat(computing(), "gain", 4.0f);
  renderer.push(computing());
  renderer.run(RunFlag_Supersede | RunFlag_Prioritize | RunFlag_KeepComputing | RunFlag_NoWait, 3);
  finish();
  EXPECT_TRUE(editedDeliveries().size() >= 1u);
  EXPECT_FLOAT_EQ(engineInput("amount"), 0.5f);
  // The state holds what the engine holds: pushing again finds nothing to compute.
  renderer.push(edited());
  EXPECT_EQ(renderer.run(0, 0), 0u);
}

TEST_F(RequeueTest, InstanceDeletedAfterItsWorkWasCanceled) {
  setFloat(edited(), "amount", 2.0f);
  const UInt canceled = pushAndRun(0, 1);
  EXPECT_TRUE(renderer.cancel(canceled));
  instances.pop_back();  // the edited instance dies; its canceled work must not be duplicated
  setFloat(computing(), "gain", 2.0f);
  renderer.push(computing());
  const UInt later = renderer.run(RunFlag_Supersede | RunFlag_NoWait, 2);
  finish();
  EXPECT_FALSE(renderer.isPending(canceled));
  EXPECT_FALSE(renderer.isPending(later));
  Grabbed sum = grabAll(output(computing(), "sum"));
  ASSERT_NE(sum.newest, nullptr);
  EXPECT_FLOAT_EQ(floatValue(*sum.newest), 12.0f);  // amount 9 + gain 2 + 1
}

}  // namespace
