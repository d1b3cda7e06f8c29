// Results cross from a render thread to the client through render tokens while the client grabs them.
#include "details/detailsengine.h"
#include "details/detailsrendertoken.h"
#include "frameworktesthelpers.h"
#include "testengine.h"
#include "morvane/framework/renderresult.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

using namespace MorvaneTest;

namespace {

// Each token carries its own index as the result, so a duplicate shows as a failed insert into the
// set. A lost result would keep the loop from ending.
TEST(RenderTokenThreads, EveryDeliveredResultIsGrabbedExactlyOnce) {
  PackagePtr package = packageFromXml(descriptionXml(graphXml("<output uid=\"1\" type=\"4\"/>")));
  GraphInstances instances;
  createGraphInstances(instances, *package);
  OutputInstance& output = *instances[0]->getOutputs()[0];

  constexpr int Count = 2000;
  std::vector<OutputInstance::RenderTokenPtr> tokens;
  for (int i = 0; i < Count; ++i) {
    // All tokens are queued before the thread starts, so the vector is only read while both
    // threads run.
    tokens.push_back(makeShared<Details::RenderToken>());
    output.pushToken(tokens.back());
  }
  std::thread render([&tokens] {
    for (int i = 0; i < Count; ++i) tokens[i]->setResult(newObject<RenderResultNumerical<int>>(i));
  });
  std::set<int> grabbed;
  while (grabbed.size() < static_cast<std::size_t>(Count)) {
    UniquePtr<RenderResultBase> result = output.grabResult();
    // Null means only that nothing is ready at this moment, so the loop tries again.
    if (!result) continue;
    const int value = static_cast<RenderResultNumerical<int>&>(*result).mValue;
    EXPECT_TRUE(grabbed.insert(value).second) << value;
  }
  render.join();
  EXPECT_EQ(output.grabResult(), nullptr);
  EXPECT_TRUE(output.getRenderTokens().empty());
}

// Deleting an image result queues its texture on the engine. Four threads with 500 images each
// must give exactly 2000; an unguarded queue could lose some.
TEST(RenderTokenThreads, TexturesAreQueuedFromAnyThread) {
  TestEngine testEngine;
  Details::Engine& engine = testEngine.get();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&engine] {
      for (int i = 0; i < 500; ++i) {
        MorvaneAir::TextureAgnostic texture{};
        deleteObject(newObject<RenderResultImage>(texture, nullptr, &engine));
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_TRUE(engine.hasTexturesToRelease());
  EXPECT_EQ(engine.pendingReleaseCount(), 2000u);
}

// Nobody takes the results, so each new image either replaces one still in the token or finds the
// token just emptied by the other thread. Both ways must return the texture once.
TEST(RenderTokenThreads, HandingImagesBackLosesNoneThatArriveMeanwhile) {
  TestEngine testEngine;
  Details::Engine& engine = testEngine.get();
  Details::RenderToken token;
  constexpr int Count = 20000;
  std::atomic<bool> delivering{true};
  std::thread render([&] {
    for (int i = 0; i < Count; ++i) {
      MorvaneAir::TextureAgnostic texture{};
      token.setResult(newObject<RenderResultImage>(texture, nullptr, &engine));
    }
    // Set after the last delivery, so the loop below can stop only when no more images will come.
    delivering.store(false);
  });
  std::size_t handedBack = 0;
  while (delivering.load())
    if (token.releaseEngineImage(engine.getInstanceUid())) ++handedBack;
  render.join();
  // The last image may arrive after the loop's final attempt but before the flag is read. Without
  // this call it would stay in the token, and the count would be one short.
  if (token.releaseEngineImage(engine.getInstanceUid())) ++handedBack;
  // Every texture went back to the engine exactly once: replaced by a newer result, or handed back.
  EXPECT_GT(handedBack, 0u);
  EXPECT_EQ(engine.pendingReleaseCount(), static_cast<std::size_t>(Count));

  // A result that is not this engine's image stays for the client.
  token.setResult(newObject<RenderResultNumerical<int>>(7));
  EXPECT_FALSE(token.releaseEngineImage(engine.getInstanceUid()));
  UniquePtr<RenderResultBase> kept(token.takeResult());
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(static_cast<RenderResultNumerical<int>&>(*kept).mValue, 7);
}

}  // namespace
