// Runs end to end: delivery of every requested output, run uids and pending state, cancelling, holding,
// options, engine switches and destruction, against the CPU engine and the fake engine.
#include "renderertestsupport.h"

#include "details/detailsengine.h"
#include "details/detailsrendererimpl.h"
#include "morvane/framework/runflags.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

using namespace RendererTest;

namespace {

TEST(RendererRun, SynchronousAndAsynchronousRunsDeliverEveryOutput) {
  Library engine(engineLibraryPath());
  for (UInt flags : {0u, static_cast<UInt>(RunFlag_NoWait)}) {
    ExampleScene scene("fabrics");
    RecordingCallbacks callbacks;
    {
      Renderer renderer(defaultOptions(), engine.handle());
      renderer.setRenderCallbacks(&callbacks);
      renderer.push(scene.instances);
      const UInt runUid = renderer.run(flags, 77);
      ASSERT_NE(runUid, 0u);
      EXPECT_EQ(runUid & 0x80000000u, 0x80000000u);
      if (flags == RunFlag_NoWait) renderer.flush();
      EXPECT_FALSE(renderer.isPending(runUid));

      std::set<const OutputInstance*> notified;
      for (const auto& call : callbacks.calls()) {
        EXPECT_EQ(call.runUid, runUid);
        EXPECT_EQ(call.userData, 77u);
        notified.insert(call.output);
      }
      EXPECT_EQ(notified.size(), scene.outputCount());
      for (const auto& instance : scene.instances)
        for (const auto& output : instance->getOutputs()) {
          Grabbed grabbed = grabAll(*output);
          ASSERT_NE(grabbed.newest, nullptr) << output->mDesc.mIdentifier;
          EXPECT_EQ(grabbed.newest->mType, static_cast<UInt>(output->mDesc.mType));
          if (output->mDesc.mType == MorvaneIOType_Image) {
            const MorvaneAir::MorvaneTexture& texture =
                castToConcrete(static_cast<const RenderResultImage&>(*grabbed.newest).getTexture());
            if (output->mDesc.mSizeIsRelative) {
              EXPECT_EQ(texture.width, 32u);
            }
            EXPECT_NE(texture.pixels, nullptr);
          }
        }
    }
  }
}

TEST(RendererRun, NothingPushedRunsNothing) {
  FakeEngine fake;
  ExampleScene scene("bricks");
  Renderer renderer(defaultOptions(), fake.handle());
  EXPECT_EQ(renderer.run(0, 0), 0u);
  renderer.push(scene.instances);
  const UInt first = renderer.run(0, 0);
  EXPECT_NE(first, 0u);
  // Every output is clean now: the push leaves no trace and the run starts nothing.
  renderer.push(scene.instances);
  EXPECT_EQ(renderer.run(RunFlag_NoWait, 0), 0u);
  EXPECT_EQ(fake.statistics().starts, 1u);
  EXPECT_FALSE(renderer.isPending(0));
  EXPECT_FALSE(renderer.isPending(first));
  EXPECT_FALSE(renderer.isPending(first + 1000));
}

TEST(RendererRun, DisabledOutputsKeepTheirDirtyMark) {
  FakeEngine fake;
  PackagePtr package = loadTestArchive();
  GraphInstances instances;
  createGraphInstances(instances, *package);
  GraphInstance& graph = *instances[0];
  Renderer renderer(defaultOptions(), fake.handle());
  for (const auto& output : graph.getOutputs()) output->mEnabled = false;
  renderer.push(graph);
  EXPECT_EQ(renderer.run(0, 0), 0u);
  output(graph, "sum").mEnabled = true;
  renderer.push(graph);
  ASSERT_NE(renderer.run(0, 0), 0u);
  Grabbed grabbed = grabAll(output(graph, "sum"));
  ASSERT_NE(grabbed.newest, nullptr);
  EXPECT_FLOAT_EQ(floatValue(*grabbed.newest), 2.5f);  // amount 0.5 + gain 1 + $pixelsize.x 1 + $time 0
  EXPECT_EQ(fake.statistics().outputsComputed, 1u);
  instances.clear();
}

}  // namespace

namespace {

// A renderer over the fake engine with the test archive's one graph.
struct FakeScene {
  FakeScene() : package(loadTestArchive()) { createGraphInstances(instances, *package); }
  ~FakeScene() { instances.clear(); }
  GraphInstance& graph() { return *instances[0]; }

  FakeEngine fake;
  PackagePtr package;
  GraphInstances instances;
};

TEST(RendererRun, PendingWhileComputingAndCancelOfOneOrAll) {
  FakeScene scene;
  RecordingCallbacks callbacks;
  Renderer renderer(defaultOptions(), scene.fake.handle());
  renderer.setRenderCallbacks(&callbacks);
  EXPECT_FALSE(renderer.cancelAll());  // nothing active

  scene.fake.setParking(true);
  renderer.push(scene.graph());
  const UInt first = renderer.run(RunFlag_NoWait, 1);
  ASSERT_TRUE(scene.fake.waitParked());
  EXPECT_TRUE(renderer.isPending(first));

  setFloat(scene.graph(), "amount", 3.0f);
  renderer.push(scene.graph());
  const UInt second = renderer.run(RunFlag_NoWait, 2);  // no supersede: waits behind the first
  EXPECT_TRUE(renderer.isPending(second));
  EXPECT_TRUE(renderer.cancel(second));
  EXPECT_FALSE(renderer.cancel(second));  // already canceled
  EXPECT_FALSE(renderer.cancel(second + 100));

  // The cancel stopped the engine; the first run is pushed again and computes its outputs.
  ASSERT_TRUE(scene.fake.waitParked());
  scene.fake.step();
  scene.fake.setParking(false);
  renderer.flush();
  EXPECT_FALSE(renderer.isPending(first));
  EXPECT_FALSE(renderer.isPending(second));
  for (const auto& call : callbacks.calls()) EXPECT_EQ(call.runUid, first);
  Grabbed sum = grabAll(output(scene.graph(), "sum"));
  ASSERT_NE(sum.newest, nullptr);
  EXPECT_FLOAT_EQ(floatValue(*sum.newest), 2.5f);  // the canceled second run delivers nothing
  // Its input change still reached the engine, so the state matches what the engine holds.
  EXPECT_FLOAT_EQ(scene.fake.inputFloat(input(scene.graph(), "amount").mDesc.mUid), 3.0f);

  scene.fake.setParking(true);
  setFloat(scene.graph(), "amount", 4.0f);
  renderer.push(scene.graph());
  const UInt third = renderer.run(RunFlag_NoWait, 3);
  ASSERT_TRUE(scene.fake.waitParked());
  EXPECT_TRUE(renderer.cancelAll());
  EXPECT_FALSE(renderer.cancelAll());
  scene.fake.setParking(false);
  renderer.flush();
  EXPECT_FALSE(renderer.isPending(third));
  EXPECT_EQ(grabAll(output(scene.graph(), "sum")).count, 0);
}

// A client that coalesces edits while a run is pending submits them when it hears that the run finished:
// the report must come once per run, after its last result, when the run no longer counts as pending.
TEST(RendererRun, EveryRunReportsItsEndOnceAfterItsResults) {
  FakeScene scene;
  RecordingCallbacks callbacks;
  Renderer renderer(defaultOptions(), scene.fake.handle());
  renderer.setRenderCallbacks(&callbacks);

  // One run, with the client thread leaving the renderer alone until the report arrives.
  callbacks.watch(&renderer);
  renderer.push(scene.graph());
  const UInt single = renderer.run(RunFlag_NoWait, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (callbacks.finished().empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  ASSERT_EQ(callbacks.finished().size(), 1u);
  EXPECT_EQ(callbacks.finished()[0].runUid, single);
  EXPECT_FALSE(callbacks.finished()[0].stillPending);
  EXPECT_EQ(callbacks.finished()[0].outputCallsBefore, callbacks.calls().size());
  renderer.flush();
  callbacks.watch(nullptr);

  // A drag of superseding runs.
  std::vector<UInt> runs;
  for (int i = 1; i <= 20; ++i) {
    setFloat(scene.graph(), "amount", static_cast<float>(i));
    renderer.push(scene.graph());
    runs.push_back(renderer.run(15, static_cast<std::size_t>(i)));
  }
  renderer.flush();
  const auto finished = callbacks.finished();
  const auto calls = callbacks.calls();
  for (UInt run : runs) {
    const auto reports = std::count_if(finished.begin(), finished.end(),
                                       [run](const RecordingCallbacks::Finished& f) { return f.runUid == run; });
    EXPECT_LE(reports, 1) << run;
  }
  for (const auto& report : finished) {
    for (std::size_t i = report.outputCallsBefore; i < calls.size(); ++i)
      EXPECT_NE(calls[i].runUid, report.runUid) << "result after the end of run " << report.runUid;
  }
  // The last run is never superseded: it computes and reports its end.
  ASSERT_FALSE(finished.empty());
  EXPECT_EQ(finished.back().runUid, runs.back());
  EXPECT_EQ(finished.back().userData, 20u);
}

TEST(RendererRun, AnOutputTheEngineCannotMakeDeliversNoResultAndTheRestGoesOn) {
  FakeScene scene;
  RecordingCallbacks callbacks;
  Renderer renderer(defaultOptions(), scene.fake.handle());
  renderer.setRenderCallbacks(&callbacks);
  OutputInstance& mask = output(scene.graph(), "mask");
  scene.fake.setFailingOutput(mask.mDesc.mUid);  // e.g. too large for the memory there is
  renderer.push(scene.graph());
  const UInt runUid = renderer.run(0, 0);
  EXPECT_FALSE(renderer.isPending(runUid));
  EXPECT_EQ(callbacks.calls().size(), scene.graph().getOutputs().size());  // reported like the others
  EXPECT_EQ(grabAll(mask).count, 0);
  EXPECT_TRUE(mask.getRenderTokens().empty());  // nothing left waiting for it
  EXPECT_NE(grabAll(output(scene.graph(), "shaded")).newest, nullptr);
  EXPECT_NE(grabAll(output(scene.graph(), "sum")).newest, nullptr);

  scene.fake.setFailingOutput(0);
  mask.markDirty();
  renderer.push(scene.graph());
  renderer.run(0, 0);
  EXPECT_NE(grabAll(mask).newest, nullptr);
}

TEST(RendererRun, HoldAndResumeContinueWithoutPushingInputsAgain) {
  FakeScene scene;
  Renderer renderer(defaultOptions(), scene.fake.handle());
  scene.fake.setParking(true);
  setFloat(scene.graph(), "amount", 2.0f);
  renderer.push(scene.graph());
  const UInt runUid = renderer.run(RunFlag_NoWait, 0);
  ASSERT_TRUE(scene.fake.waitParked());
  const FakeEngineStatistics before = scene.fake.statistics();
  EXPECT_EQ(before.inputJobs, 2u);  // "$outputsize" and amount

  renderer.hold();
  EXPECT_TRUE(renderer.isPending(runUid));
  scene.fake.setParking(false);
  renderer.resume();
  renderer.flush();
  const FakeEngineStatistics after = scene.fake.statistics();
  EXPECT_EQ(after.inputJobs, before.inputJobs);  // nothing pushed again
  EXPECT_EQ(after.flushes, 1u);                  // only the first computation's
  EXPECT_EQ(after.starts, 2u);                   // the interrupted computation was continued
  EXPECT_EQ(after.outputsAbandoned, 0u);
  EXPECT_FALSE(renderer.isPending(runUid));
  Grabbed sum = grabAll(output(scene.graph(), "sum"));
  ASSERT_NE(sum.newest, nullptr);
  EXPECT_FLOAT_EQ(floatValue(*sum.newest), 4.0f);  // amount 2 + gain 1 + 1
}

TEST(RendererRun, SynchronousRunEndsAHold) {
  FakeScene scene;
  Renderer renderer(defaultOptions(), scene.fake.handle());
  renderer.hold();
  renderer.push(scene.graph());
  const UInt runUid = renderer.run(RunFlag_NoWait, 0);  // keeps the hold and starts nothing
  EXPECT_TRUE(renderer.isPending(runUid));
  EXPECT_EQ(scene.fake.statistics().starts, 0u);
  setFloat(scene.graph(), "amount", 1.0f);
  renderer.push(scene.graph());
  const UInt synchronous = renderer.run(0, 0);
  EXPECT_FALSE(renderer.isPending(runUid));
  EXPECT_FALSE(renderer.isPending(synchronous));
  EXPECT_NE(grabAll(output(scene.graph(), "sum")).newest, nullptr);
}

TEST(RendererRun, OptionsThatNeedANewRunRequestOne) {
  FakeScene scene;
  Renderer renderer(defaultOptions(), scene.fake.handle());
  renderer.push(scene.graph());
  ASSERT_NE(renderer.run(0, 0), 0u);
  const std::uint64_t starts = scene.fake.statistics().starts;

  scene.fake.setStateBits(MORVANE_STATE_RERUN_NEEDED);
  EXPECT_TRUE(renderer.setOptions(defaultOptions()));
  scene.fake.setStateBits(0);
  const UInt rerun = renderer.run(0, 0);  // nothing pushed, but the engine asked for a run
  EXPECT_NE(rerun, 0u);
  EXPECT_EQ(scene.fake.statistics().starts, starts + 1);
  EXPECT_EQ(renderer.run(0, 0), 0u);

  scene.fake.setStateBits(MORVANE_STATE_RERUN_NEEDED);
  EXPECT_TRUE(renderer.setOptions(defaultOptions()));
  scene.fake.setStateBits(0);
  EXPECT_FALSE(renderer.setOptions(defaultOptions()));  // withdraws the request
  EXPECT_EQ(renderer.run(0, 0), 0u);
}

TEST(RendererRun, DestructionWithActiveJobsLeavesNoThreadNorTexture) {
  FakeScene scene;
  ASSERT_EQ(settledRenderThreadCount(0), 0u);
  {
    Renderer renderer(defaultOptions(), scene.fake.handle());
    renderer.push(scene.graph());
    renderer.run(0, 0);  // results stay queued in the tokens
    EXPECT_GT(scene.fake.statistics().texturesAlive, 0u);
    scene.fake.setParking(true);
    setFloat(scene.graph(), "amount", 8.0f);
    renderer.push(scene.graph());
    renderer.run(RunFlag_NoWait, 0);
    ASSERT_TRUE(scene.fake.waitParked());
    EXPECT_EQ(settledRenderThreadCount(1), 1u);
  }
  const FakeEngineStatistics statistics = scene.fake.statistics();
  EXPECT_EQ(statistics.texturesAlive, 0u);
  EXPECT_EQ(statistics.handlesAlive, 0u);
  EXPECT_EQ(statistics.contextsAlive, 0u);
  EXPECT_EQ(settledRenderThreadCount(0), 0u);
  EXPECT_TRUE(scene.graph().getStates().empty());
  EXPECT_EQ(grabAll(output(scene.graph(), "mask")).count, 0);
}

TEST(RendererRun, SwitchingEnginesHandsEveryQueuedImageBack) {
  // Two copies of the fake engine: each file loads with its own state.
  const std::string copy = std::filesystem::temp_directory_path() / "libmorvane_fake_engine_copy.so";
  std::filesystem::copy_file(MORVANE_FAKE_ENGINE, copy, std::filesystem::copy_options::overwrite_existing);
  FakeScene scene;
  FakeEngine second(copy);
  {
    Renderer renderer(defaultOptions(), scene.fake.handle());
    renderer.push(scene.graph());
    renderer.run(0, 0);
    EXPECT_EQ(scene.fake.statistics().texturesAlive, 3u);  // three image outputs, not taken

    EXPECT_TRUE(renderer.switchEngineLibrary(second.handle()));
    const FakeEngineStatistics released = scene.fake.statistics();
    EXPECT_EQ(released.texturesAlive, 0u);
    EXPECT_EQ(released.handlesAlive, 0u);
    EXPECT_EQ(released.contextsAlive, 0u);
    EXPECT_EQ(grabAll(output(scene.graph(), "mask")).count, 0);
    EXPECT_TRUE(scene.graph().getStates().empty());

    // The states were dropped: the next push sends everything again to the new engine.
    for (const auto& out : scene.graph().getOutputs()) out->markDirty();
    renderer.push(scene.graph());
    renderer.run(0, 0);
    EXPECT_EQ(second.statistics().outputsComputed, 4u);
    EXPECT_NE(grabAll(output(scene.graph(), "mask")).newest, nullptr);
  }
  EXPECT_EQ(second.statistics().texturesAlive, 0u);
  std::filesystem::remove(copy);
}

// Every image output's pixels (level 0) by output, from the newest results.
std::vector<std::pair<MorvaneAir::MorvaneTexture, std::vector<uint8_t>>> grabImages(const GraphInstances& instances) {
  std::vector<std::pair<MorvaneAir::MorvaneTexture, std::vector<uint8_t>>> images;
  for (const auto& instance : instances)
    for (const auto& out : instance->getOutputs()) {
      Grabbed grabbed = grabAll(*out);
      auto* image = dynamic_cast<RenderResultImage*>(grabbed.newest.get());
      if (!image) continue;
      const MorvaneAir::MorvaneTexture& texture = castToConcrete(image->getTexture());
      const auto* pixels = static_cast<const uint8_t*>(texture.pixels);
      const size_t component = (texture.format & 0x50) == 0x00 ? 1 : ((texture.format & 0x50) == 0x40 ? 4 : 2);
      const size_t channels = (texture.format & 0x0C) == 0x0C ? 1 : ((texture.format & 0x0C) == 0x08 ? 3 : 4);
      const size_t bytes = static_cast<size_t>(texture.width) * texture.height * component * channels;
      images.emplace_back(texture, std::vector<uint8_t>(pixels, pixels + bytes));
    }
  return images;
}

// The engine library can change under a renderer: an incomplete one is refused, the OpenGL engine then
// renders what the CPU engine rendered (8-bit components within one step, 16-bit ones within 1/255), and
// switching back gives the CPU engine's images again, byte for byte.
TEST(RendererRun, SwitchingBetweenTheCpuAndGpuEngines) {
  // Mesa's shader compiler and the sanitizers do not go together (tests/engine/CMakeLists.txt).
  if (!MORVANE_GPU_TESTS) GTEST_SKIP() << "the OpenGL engine runs in the plain build only";
  Library cpu(engineLibraryPath());
  Library gpu(gpuEngineLibraryPath());
  Library incomplete(MORVANE_FAKE_ENGINE_INCOMPLETE);
  ExampleScene scene("wood_planks", 6);
  Renderer renderer(defaultOptions(), cpu.handle());
  auto renderAll = [&] {
    for (const auto& instance : scene.instances)
      for (const auto& out : instance->getOutputs()) out->markDirty();
    renderer.push(scene.instances);
    renderer.run(0, 0);
    return grabImages(scene.instances);
  };
  const auto onCpu = renderAll();
  ASSERT_FALSE(onCpu.empty());
  EXPECT_FALSE(renderer.switchEngineLibrary(incomplete.handle()));  // keeps the bound engine
  ASSERT_TRUE(renderer.switchEngineLibrary(gpu.handle()));
  const auto onGpu = renderAll();
  ASSERT_EQ(onCpu.size(), onGpu.size());
  for (size_t k = 0; k < onCpu.size(); ++k) {
    const auto& [cpuTexture, cpuPixels] = onCpu[k];
    const auto& [gpuTexture, gpuPixels] = onGpu[k];
    ASSERT_EQ(cpuTexture.format, gpuTexture.format) << k;
    ASSERT_EQ(cpuPixels.size(), gpuPixels.size()) << k;
    const bool sixteen = (cpuTexture.format & 0x50) == 0x10;
    ASSERT_TRUE(sixteen || (cpuTexture.format & 0x50) == 0x00) << "an 8 or 16-bit output";
    int worst = 0;
    for (size_t i = 0; i < cpuPixels.size(); i += sixteen ? 2 : 1) {
      int a = cpuPixels[i], b = gpuPixels[i];
      if (sixteen) {
        a |= cpuPixels[i + 1] << 8;
        b |= gpuPixels[i + 1] << 8;
      }
      worst = std::max(worst, std::abs(a - b));
    }
    EXPECT_LE(worst, sixteen ? 257 : 1) << "output " << k;
  }
  ASSERT_TRUE(renderer.switchEngineLibrary(cpu.handle()));
  const auto again = renderAll();
  ASSERT_EQ(onCpu.size(), again.size());
  for (size_t k = 0; k < onCpu.size(); ++k) EXPECT_EQ(onCpu[k].second, again[k].second) << k;
}

}  // namespace
