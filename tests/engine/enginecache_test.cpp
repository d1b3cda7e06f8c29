// The node cache: reuse across renders and relinks, eviction under a small budget.
#include <gtest/gtest.h>

#include <algorithm>

#include "enginetestsupport.h"

namespace enginetest {
namespace {

// Output 0: fractal (seed from input 1) through levels; output 1: cellular through invert.
BinaryBuilder twoChains(bool extraOutput = false) {
  BinaryBuilder b;
  uint32_t size = b.input(10, "$outputsize", Value::ints(IOType::Int2, 6, 6));
  uint32_t seed = b.input(11, "grain", Value::ints(IOType::Int, 1));
  uint32_t noise = b.node("fractal", {}, {{"seed", seed}});
  uint32_t levels = b.node("levels", {{"gamma", Value::floats(IOType::Float, 1.4f)}}, {}, {{"input", noise}});
  uint32_t cells = b.node("cellular");
  uint32_t inverted = b.node("invert", {}, {}, {{"input", cells}});
  b.imageOutput(100, levels, 0, size);
  b.imageOutput(101, inverted, 0, size);
  if (extraOutput) b.imageOutput(102, b.node("curvature", {}, {}, {{"height", cells}}), 0x0C, size);
  return b;
}

TEST(EngineCache, ChangingOneInputRecomputesOnlyWhatDependsOnIt) {
  Session session;
  MorvaneHandle* handle = session.open(twoChains().encode());
  int a;
  session.render(handle, {0, 1}, &a);
  EXPECT_EQ(4u, session.statistics().nodesComputed);
  const auto firstCells = session.takeTexture(handle, 1);

  session.setInput(handle, 1, IOType::Int, int32_t{7}, &a);
  session.render(handle, {0, 1}, &a);
  auto stats = session.statistics();
  EXPECT_EQ(6u, stats.nodesComputed) << "fractal and levels again, the cellular chain from the cache";
  EXPECT_EQ(1u, stats.cacheHits);
  EXPECT_EQ(firstCells, session.takeTexture(handle, 1));

  // Back to the first seed: everything is in the cache.
  session.setInput(handle, 1, IOType::Int, int32_t{1}, &a);
  session.render(handle, {0, 1}, &a);
  EXPECT_EQ(6u, session.statistics().nodesComputed);
  EXPECT_GT(session.statistics().bytesCached, 0u);
}

TEST(EngineCache, RelinkingRecomputesNothingThatDidNotChange) {
  Session session;
  MorvaneHandle* first = session.open(twoChains().encode());
  int a;
  session.setInput(first, 1, IOType::Int, int32_t{5}, &a);
  session.render(first, {0, 1}, &a);
  const auto before = session.takeTexture(first, 0);
  const uint64_t computed = session.statistics().nodesComputed;

  // The relinked binary adds a node and an output; the mapping says the first four nodes are the same.
  MorvaneHandle* second = session.open(twoChains(true).encode());
  const uint32_t previous[] = {0, 1, 2, 3, mvn::asm_::CacheMapping::None};
  mvn::asm_::CacheMapping mapping;
  mapping.nodeCount = 4;
  mapping.previousNode = previous;
  EXPECT_NE(0, morvaneHandleTransferCache(second, first, &mapping)) << "node count differs from the binary";
  mapping.nodeCount = 5;
  mapping.magic = 0;
  EXPECT_NE(0, morvaneHandleTransferCache(second, first, &mapping)) << "not a mapping";
  mapping.magic = mvn::asm_::CacheMapping::Magic;
  ASSERT_EQ(0, morvaneHandleTransferCache(second, first, &mapping));
  ASSERT_EQ(0, morvaneHandleRelease(first));

  // The input value came along, and a finished output can be fetched without a new run.
  EXPECT_EQ(before, session.takeTexture(second, 0));
  session.render(second, {0, 1, 2}, &a);
  EXPECT_EQ(computed + 1, session.statistics().nodesComputed) << "only the curvature is new";
  EXPECT_EQ(before, session.takeTexture(second, 0));
}

TEST(EngineCache, EachNodeKeepsItsTwoNewestResults) {
  Session session;
  MorvaneHandle* handle = session.open(twoChains().encode());
  int a;
  auto renderWithSeed = [&](int32_t seed) {
    session.setInput(handle, 1, IOType::Int, seed, &a);
    session.render(handle, {0}, &a);
    return session.statistics();
  };
  renderWithSeed(1);
  renderWithSeed(2);
  EXPECT_EQ(0u, session.statistics().evictions);
  // A third seed drops the first seed's fractal and levels, with plenty of budget left, and says so.
  const auto third = renderWithSeed(3);
  EXPECT_EQ(6u, third.nodesComputed);
  EXPECT_EQ(2u, third.evictions);
  const auto events = session.events();
  EXPECT_EQ(2, std::count_if(events.begin(), events.end(), [](const Event& e) { return e.kind == Event::Evict; }));
  // The second seed is still at hand; the first is computed again.
  EXPECT_EQ(6u, renderWithSeed(2).nodesComputed);
  EXPECT_EQ(8u, renderWithSeed(1).nodesComputed);
}

TEST(EngineCache, SmallBudgetsEvictTheLeastRecentlyUsedAndReportIt) {
  Session session;
  // 64 x 64 results are 64 KiB in colour, 16 KiB in gray: room for the second chain only.
  const uint64_t budget = 100 * 1024;
  MorvaneHandle* handle = session.open(twoChains().encode(), 2, budget);
  int a;
  session.render(handle, {0, 1}, &a);
  auto stats = session.statistics();
  EXPECT_LE(stats.bytesCached, budget);
  EXPECT_GT(stats.evictions, 0u);
  const auto events = session.events();
  EXPECT_EQ(stats.evictions,
            static_cast<uint64_t>(std::count_if(events.begin(), events.end(), [](const Event& e) {
              return e.kind == Event::Evict;
            })));
  // The most recent results survived: rendering the last output again computes nothing.
  session.render(handle, {1}, &a);
  EXPECT_EQ(stats.nodesComputed, session.statistics().nodesComputed);
  // The evicted chain is recomputed, and gives the same pixels.
  const auto first = session.takeTexture(handle, 0);
  session.render(handle, {0}, &a);
  EXPECT_GT(session.statistics().nodesComputed, stats.nodesComputed);
  EXPECT_EQ(first, session.takeTexture(handle, 0));

  // Freeing the context's memory empties the cache; a tighter budget applies at once.
  ASSERT_EQ(0, morvaneContextMemoryFree(session.context()));
  EXPECT_EQ(0u, session.statistics().bytesCached);
  MorvaneResources none = Session::resources(2, 1);
  ASSERT_EQ(0, morvaneHandleSwitchHard(handle, MORVANE_SWITCH_RESOURCES, &none, nullptr, 0));
  session.render(handle, {0, 1}, &a);
  EXPECT_EQ(0u, session.statistics().bytesCached);
  EXPECT_EQ(first, session.takeTexture(handle, 0)) << "a budget too small for anything still renders";
}

}  // namespace
}  // namespace enginetest
