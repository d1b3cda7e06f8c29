// What a handle may use: threads from the process's affinity mask; memory that never fails a
// computation (outputs too large for the working-memory limit are refused before anything is
// allocated, and a Start that ends in an exception leaves the handle usable).
#include <gtest/gtest.h>
#include <sched.h>

#include <new>

#include "enginetestsupport.h"
#include "resources.h"

namespace enginetest {
namespace {

// Output 0: a blurred noise at 2^sizeLog2 (input 0); output 1: a 16 x 16 uniform image; output 2: a value.
std::string threeOutputs(int sizeLog2) {
  BinaryBuilder b;
  uint32_t size = b.input(10, "$outputsize", Value::ints(IOType::Int2, sizeLog2, sizeLog2));
  b.imageOutput(100, b.node("blur", {}, {}, {{"input", b.node("fractal")}}), 0, size);
  b.imageOutput(101, b.node("uniform"), 0, BinaryBuilder::NoInput);
  b.output(1).widthLog2 = b.output(1).heightLog2 = 4;
  b.valueOutput(102, b.node("value", {{"value", Value::floats(IOType::Float4, 1, 2, 3, 4)}}), IOType::Float4);
  return b.encode();
}

TEST(EngineResources, OutputsBeyondTheLimitAreRefusedUpFrontAndTheRestRenders) {
  Session session;
  MorvaneResources resources = Session::resources(2, 0);
  resources.memoryLimit = 4u << 20;  // two float RGBA images of 256 x 256, and their texture, do not fit
  MorvaneHandle* handle = session.open(threeOutputs(9), resources);
  MorvaneOutputDesc desc{};
  ASSERT_EQ(0, morvaneHandleGetOutputDesc(handle, 0, &desc));
  EXPECT_EQ(MORVANE_OUTPUT_TOO_LARGE, desc.flags);
  ASSERT_EQ(0, morvaneHandleGetOutputDesc(handle, 1, &desc));
  EXPECT_EQ(0u, desc.flags);

  int a;
  session.render(handle, {0, 1, 2}, &a);
  const std::vector<Event> expected = {{Event::OutputCompleted, 0, &a}, {Event::OutputCompleted, 1, &a},
                                       {Event::OutputCompleted, 2, &a}, {Event::JobCompleted, 0, &a}};
  EXPECT_EQ(expected, session.events());
  EXPECT_EQ(2u, session.statistics().nodesComputed) << "only the small outputs' nodes were computed";
  TextureAgnostic texture{};
  EXPECT_EQ(MorvaneResult_TooLarge, morvaneHandleGetOutputs(handle, MORVANE_GET_TEXTURE, 0, 1, &texture));
  EXPECT_EQ(nullptr, texture.data.memory.pixels);
  EXPECT_EQ(1u, session.allocations()) << "no texture was allocated for the refused output";
  EXPECT_EQ(16u * 16u * 4u, session.takeTexture(handle, 1).size());
  float value[4] = {};
  ASSERT_EQ(0, morvaneHandleGetOutputs(handle, MORVANE_GET_VALUE, 2, 1, value));
  EXPECT_EQ(4.f, value[3]);

  // At a size that fits, the same output renders.
  session.setInput(handle, 0, IOType::Int2, std::array<int32_t, 2>{6, 6}, &a);
  session.render(handle, {0}, &a);
  EXPECT_EQ(64u * 64u * 4u, session.takeTexture(handle, 0).size());
}

TEST(EngineResources, AStartEndedByAnExceptionLeavesTheHandleUsable) {
  Session session;
  MorvaneHandle* handle = session.open(threeOutputs(4));
  int a;
  bool thrown = false;
  session.onOutputCompleted = [&](MorvaneHandle*, uint32_t, void*) {
    if (!thrown) {
      thrown = true;
      throw std::bad_alloc();
    }
  };
  const uint32_t outputs[] = {0, 1};
  ASSERT_EQ(0, morvaneHandlePushOutputs(handle, 0, outputs, 2, &a));
  EXPECT_EQ(MorvaneResult_OutOfMemory, morvaneHandleStart(handle, 0));
  uint32_t state = 0;
  ASSERT_EQ(0, morvaneHandleGetState(handle, 0, &state));
  EXPECT_EQ(0u, state & MORVANE_STATE_COMPUTING);
  // The job goes on where it was left.
  session.clearEvents();
  ASSERT_EQ(0, morvaneHandleStart(handle, 0));
  const std::vector<Event> expected = {{Event::OutputCompleted, 1, &a}, {Event::JobCompleted, 0, &a}};
  EXPECT_EQ(expected, session.events());
  EXPECT_FALSE(session.takeTexture(handle, 1).empty());
}

TEST(EngineResources, ThreadsFollowTheAffinityMask) {
  cpu_set_t original;
  ASSERT_EQ(0, sched_getaffinity(0, sizeof original, &original));
  int first = 0;
  while (!CPU_ISSET(first, &original)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(0, sched_setaffinity(0, sizeof one, &one));
  const MorvaneResources eight = Session::resources(8, 0);
  const int granted = mvn::engine::grantOf(&eight).threads, all = mvn::engine::grantOf(nullptr).threads;
  ASSERT_EQ(0, sched_setaffinity(0, sizeof original, &original));
  EXPECT_EQ(1, granted);
  EXPECT_EQ(1, all);
  EXPECT_EQ(std::min(8, CPU_COUNT(&original)), mvn::engine::grantOf(&eight).threads);
}

}  // namespace
}  // namespace enginetest
