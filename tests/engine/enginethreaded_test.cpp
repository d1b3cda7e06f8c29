// Stopping from another thread, resuming, and results that do not depend on the core count.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "enginetestsupport.h"

namespace enginetest {
namespace {

// A material-like chain at 2^sizeLog2: fractal noise, warped, normals and a coloured blend.
std::string heavyBinary(int sizeLog2) {
  BinaryBuilder b;
  uint32_t size = b.input(10, "$outputsize", Value::ints(IOType::Int2, sizeLog2, sizeLog2));
  uint32_t noise = b.node("fractal", {{"octaves", Value::ints(IOType::Int, 8)}});
  uint32_t cells = b.node("cellular", {{"scale", Value::ints(IOType::Int, 12)}});
  uint32_t warped = b.node("warp", {}, {}, {{"input", noise}, {"intensity", cells}});
  uint32_t blurred = b.node("blur", {{"radius", Value::floats(IOType::Float, 0.004f)}}, {}, {{"input", warped}});
  uint32_t colour = b.node("gradient_map", {{"color0", Value::floats(IOType::Float4, 0.3f, 0.1f, 0.05f, 1)},
                                            {"color1", Value::floats(IOType::Float4, 0.9f, 0.6f, 0.3f, 1)}},
                           {}, {{"input", blurred}});
  b.imageOutput(100, colour, 0, size, 0);
  // Both outputs read the same blurred node, so the noise, cells, warp and blur nodes serve the
  // two of them.
  b.imageOutput(101, b.node("normal", {}, {}, {{"height", blurred}}), 0x50, size);
  return b.encode();
}

// A fresh session per call means no result can come from an earlier run's handle. The textures are
// copied out before the session closes.
std::vector<std::vector<uint8_t>> renderAll(int cores, const std::string& binary) {
  Session session;
  MorvaneHandle* handle = session.open(binary, cores);
  int a;
  session.render(handle, {0, 1}, &a);
  return {session.takeTexture(handle, 0), session.takeTexture(handle, 1)};
}

TEST(EngineThreaded, ResultsAreByteIdenticalWhateverTheCoreCount) {
  const std::string binary = heavyBinary(8);
  const auto one = renderAll(1, binary);
  // Without this, two renders that both produced nothing would compare as equal.
  ASSERT_FALSE(one[0].empty());
  for (int cores : {2, 3, 8}) EXPECT_EQ(one, renderAll(cores, binary)) << cores << " cores";
}

// An uninterrupted run gives the expected pixels and work counts; a second session is then stopped
// midway, resumed and compared with it.
TEST(EngineThreaded, StopFromAnotherThreadAndResumeWithoutRecomputing) {
  const std::string binary = heavyBinary(11);
  MorvaneEngineStatistics whole{};
  std::vector<std::vector<uint8_t>> expected;
  {
    Session session;
    MorvaneHandle* handle = session.open(binary, 2);
    int a;
    session.render(handle, {0, 1}, &a);
    whole = session.statistics();
    expected = {session.takeTexture(handle, 0), session.takeTexture(handle, 1)};
  }

  Session session;
  MorvaneHandle* handle = session.open(binary, 2);
  int a;
  const uint32_t outputs[] = {0, 1};
  // The job is queued before the stopper thread exists, so the stop always finds something to
  // stop.
  ASSERT_EQ(0, morvaneHandlePushOutputs(handle, 0, outputs, 2, &a));
  std::atomic<bool> started{false};
  std::thread stopper([&] {
    // Stop once the render is under way but far from done.
    while (session.statistics().tilesComputed < 8) std::this_thread::yield();
    started = true;
    EXPECT_EQ(0, morvaneHandleStop(handle, MORVANE_STOP_ASYNC));
  });
  // Start computes on this thread and returns once the stop takes effect, while the stopper polls
  // the tile count. At 2^11 the images are 2048 x 2048, which leaves plenty of work after eight
  // tiles.
  ASSERT_EQ(0, morvaneHandleStart(handle, 0));
  stopper.join();
  ASSERT_TRUE(started);
  uint32_t state = 0;
  ASSERT_EQ(0, morvaneHandleGetState(handle, 0, &state));
  // The checks below mean something only for a render that was really cut short, so a finished one
  // ends the test here.
  ASSERT_TRUE(state & MORVANE_STATE_INTERRUPTED) << "the render finished before the stop arrived";
  EXPECT_TRUE(state & MORVANE_STATE_JOBS_QUEUED);
  const auto interrupted = session.statistics();
  EXPECT_LT(interrupted.tilesComputed, whole.tilesComputed);
  // Output 0 may or may not have completed by now, but a JobCompleted at the end would mean that
  // nothing was left to resume.
  EXPECT_TRUE(session.events().empty() || session.events().back().kind == Event::OutputCompleted);

  // Resuming finishes the job; the two runs together did exactly the work of one uninterrupted run.
  ASSERT_EQ(0, morvaneHandleStart(handle, 0));
  const auto resumed = session.statistics();
  // The counters add up over both starts of this session, so equal totals show that no node or
  // tile was lost or computed twice.
  EXPECT_EQ(whole.nodesComputed, resumed.nodesComputed);
  EXPECT_EQ(whole.tilesComputed, resumed.tilesComputed);
  const std::vector<Event> events = session.events();
  // Events were not cleared between the starts: two outputs and one job make three, so an output
  // finished before the stop is not announced again.
  ASSERT_EQ(3u, events.size());
  EXPECT_EQ((Event{Event::OutputCompleted, 0, &a}), events[0]);
  EXPECT_EQ((Event{Event::OutputCompleted, 1, &a}), events[1]);
  EXPECT_EQ((Event{Event::JobCompleted, 0, &a}), events[2]);
  EXPECT_EQ(expected[0], session.takeTexture(handle, 0));
  EXPECT_EQ(expected[1], session.takeTexture(handle, 1));
}

TEST(EngineThreaded, StopBeforeStartStopsTheQueuedComputationOnly) {
  Session session;
  MorvaneHandle* handle = session.open(heavyBinary(6), 2);
  // Nothing queued: nothing to stop, the next computation runs.
  ASSERT_EQ(0, morvaneHandleStop(handle, MORVANE_STOP_ASYNC));
  int a;
  session.render(handle, {0}, &a);
  // One OutputCompleted and one JobCompleted: the earlier stop was not remembered.
  EXPECT_EQ(2u, session.events().size());
  // Queued: the stop holds it back until the next start.
  session.clearEvents();
  const uint32_t output = 1;
  ASSERT_EQ(0, morvaneHandlePushOutputs(handle, 0, &output, 1, &a));
  // The order matters: a stop before the push would be the case above and hold nothing back.
  ASSERT_EQ(0, morvaneHandleStop(handle, MORVANE_STOP_ASYNC));
  ASSERT_EQ(0, morvaneHandleStart(handle, 0));
  // The first start uses up the stop and succeeds without computing; the second one runs the job.
  EXPECT_TRUE(session.events().empty());
  ASSERT_EQ(0, morvaneHandleStart(handle, 0));
  EXPECT_EQ(2u, session.events().size());
}

// Unlike in the test before, the queued job has already been interrupted when the second stop
// arrives, and that stop must not hold back the next start.
TEST(EngineThreaded, AStopWhileNothingComputesLeavesTheResumptionAlone) {
  Session session;
  MorvaneHandle* handle = session.open(heavyBinary(11), 2);
  int a;
  const uint32_t outputs[] = {0, 1};
  ASSERT_EQ(0, morvaneHandlePushOutputs(handle, 0, outputs, 2, &a));
  std::thread stopper([&] {
    while (session.statistics().tilesComputed < 8) std::this_thread::yield();
    EXPECT_EQ(0, morvaneHandleStop(handle, MORVANE_STOP_ASYNC));
  });
  ASSERT_EQ(0, morvaneHandleStart(handle, 0));
  stopper.join();
  uint32_t state = 0;
  ASSERT_EQ(0, morvaneHandleGetState(handle, 0, &state));
  ASSERT_TRUE(state & MORVANE_STATE_INTERRUPTED) << "the render finished before the stop arrived";
  // A hold while the engine is already stopped: the computation it meant is not running.
  ASSERT_EQ(0, morvaneHandleStop(handle, MORVANE_STOP_ASYNC));
  session.clearEvents();
  ASSERT_EQ(0, morvaneHandleStart(handle, 0));
  // With the events cleared after the stop, three means that both outputs completed during the
  // resumption, so neither had finished within the first tiles.
  EXPECT_EQ(3u, session.events().size()) << "the resumed computation finished in one pass";
}

// The render starts with one core, and a second thread grants four cores and a 1 GiB budget (2^30
// bytes) while it runs.
TEST(EngineThreaded, SwitchHardDuringARenderAppliesAtTheNextStart) {
  Session session;
  const std::string binary = heavyBinary(10);
  MorvaneHandle* handle = session.open(binary, 1);
  int a;
  const uint32_t outputs[] = {0, 1};
  ASSERT_EQ(0, morvaneHandlePushOutputs(handle, 0, outputs, 2, &a));
  std::thread client([&] {
    while (session.statistics().tilesComputed < 2) std::this_thread::yield();
    MorvaneResources more = Session::resources(4, 1ull << 30);
    EXPECT_EQ(0, morvaneHandleSwitchHard(handle, MORVANE_SWITCH_RESOURCES, &more, nullptr, 0));
    uint32_t state = 0;
    EXPECT_EQ(0, morvaneHandleGetState(handle, 0, &state));
    EXPECT_EQ(0u, state & MORVANE_STATE_RERUN_NEEDED) << "results do not depend on the resources";
  });
  ASSERT_EQ(0, morvaneHandleStart(handle, 0));
  // The client uses the same handle, so it must be done before the textures are taken.
  client.join();
  // The reference comes from a four-core session nested in this one; it closes inside renderAll,
  // which makes this session current again.
  EXPECT_EQ(renderAll(4, binary), (std::vector<std::vector<uint8_t>>{session.takeTexture(handle, 0),
                                                                     session.takeTexture(handle, 1)}));
}

}  // namespace
}  // namespace enginetest
