// The engine binding: binding by name, options, linking of several instances, output format overrides
// and cache-evict keys, against the CPU engine and the fake engine.
#include "renderertestsupport.h"

#include "details/detailsdynload.h"
#include "details/detailsengine.h"
#include "details/detailsrendererimpl.h"
#include "morvane/framework/callbacks.h"

#include <morvane_engine.h>

#include <set>

using namespace RendererTest;
using namespace MorvaneAir::Details;

namespace {

TEST(DynLoad, BindingFailsOnAMissingNameAnOldApiOrNoLibrary) {
  FakeEngine fake;
  Library incomplete(MORVANE_FAKE_ENGINE_INCOMPLETE);
  DynLoad table;
  EXPECT_FALSE(table.bind(incomplete.handle()));
  EXPECT_EQ(table[DynLoad::Func_morvaneHandleStart], nullptr);
  // The two versions are one step apart: 0x10008 is refused and 0x10009 accepted, which pins the
  // lowest version that bind takes.
  fake.setApiVersion(0x10008);
  EXPECT_FALSE(table.bind(fake.handle()));
  fake.setApiVersion(0x10009);
  ASSERT_TRUE(table.bind(fake.handle()));
  // The fake engine's version function reports this identifier, so finding it here shows that bind
  // asked the library it was given.
  EXPECT_EQ(table.getVersion().engineIdentifier, 0x46414B45u);
  EXPECT_FALSE(table.bind(incomplete.handle()));  // a failed binding leaves the table as it was
  // This is the function the fake engine leaves out under FAKE_ENGINE_INCOMPLETE, so a non-null
  // entry shows the table still holds the complete library's functions.
  EXPECT_NE(table[DynLoad::Func_morvaneHandleSetMaxNodeSize], nullptr);
  // A null library, unlike a failed binding, empties the table.
  EXPECT_FALSE(table.bind(nullptr));
  EXPECT_EQ(table[DynLoad::Func_morvaneHandleStart], nullptr);
}

TEST(EngineBinding, OptionsBeforeTheFirstRenderNeedNoEngineCall) {
  FakeEngine fake;
  Engine engine(defaultOptions(), fake.handle());
  RenderOptions options = defaultOptions();
  options.mMaxNodeSize = 10;
  // No handle exists yet to receive the new node size, so the call must succeed without creating
  // one.
  EXPECT_TRUE(engine.setOptions(options));
  EXPECT_EQ(fake.statistics().handlesCreated, 0u);
  EXPECT_EQ(engine.getHandle(), nullptr);
}

// Both instances come from one package, so their uids collide when linked. Different amounts with
// a gain of 1 tell the graphs apart: 0.25 + 1 = 1.25 and 2 + 1 = 3.
TEST(EngineBinding, TwoInstancesOfOnePackageAreLinkedTogether) {
  Library cpu(engineLibraryPath());
  PackagePtr package = loadTestArchive();
  GraphInstances instances;
  createGraphInstances(instances, *package);
  createGraphInstances(instances, *package);
  setFloat(*instances[0], "amount", 0.25f);
  setFloat(*instances[1], "amount", 2.0f);
  {
    Renderer renderer(defaultOptions(), cpu.handle());
    renderer.push(instances);
    renderer.run(0, 0);
    const Engine& engine = renderer.getImpl().getEngine();
    // The != on two booleans acts as an exclusive or: exactly one of the two slots holds a binary.
    EXPECT_TRUE(engine.getBinaryData(0).empty() != engine.getBinaryData(1).empty());
    // The second push's colliding uids were renamed for it alone.
    std::set<UInt> uids;
    for (const auto& instance : instances) uids.insert(engineInputUid(renderer, *instance, "amount"));
    EXPECT_EQ(uids.size(), 2u);
    EXPECT_EQ(engineInputUid(renderer, *instances[0], "amount"), input(*instances[0], "amount").mDesc.mUid);

    Grabbed first = grabAll(output(*instances[0], "sum"));
    Grabbed second = grabAll(output(*instances[1], "sum"));
    ASSERT_NE(first.newest, nullptr);
    ASSERT_NE(second.newest, nullptr);
    EXPECT_FLOAT_EQ(floatValue(*first.newest), 1.25f);  // amount + gain
    EXPECT_FLOAT_EQ(floatValue(*second.newest), 3.0f);

    // Linking again (a third instance) keeps exactly one binary.
    createGraphInstances(instances, *package);
    renderer.push(*instances[2]);
    renderer.run(0, 0);
    EXPECT_TRUE(engine.getBinaryData(0).empty() != engine.getBinaryData(1).empty());
    Grabbed third = grabAll(output(*instances[2], "sum"));
    ASSERT_NE(third.newest, nullptr);
    // This instance keeps its default amount, so 1.5 also shows that neither 0.25 nor 2.0 leaked
    // in from the other graphs.
    EXPECT_FLOAT_EQ(floatValue(*third.newest), 1.5f);
  }
  instances.clear();
}

// Finds the linked output by position: the state's binary lists its outputs in the order of
// getOutputs(), so one index serves both. The instance must have been pushed before, so that the
// renderer has a state for it. An unknown identifier throws.
const GraphBinary::Output& binaryOutput(const Renderer& renderer, const GraphInstance& instance, const char* identifier) {
  const auto* entry = renderer.getImpl().getStates().find(instance.mInstanceId);
  const auto& outputs = instance.getOutputs();
  for (std::size_t i = 0; i < outputs.size(); ++i)
    if (outputs[i]->mDesc.mIdentifier == identifier) return entry->state->getBinary().outputs[i];
  throw std::runtime_error(identifier);
}

// The cast is unchecked, so newest must be non-null and an image. The reference belongs to the
// grabbed result; read it while that result is alive.
const MorvaneAir::MorvaneTexture& imageOf(const Grabbed& grabbed) {
  return castToConcrete(static_cast<const RenderResultImage&>(*grabbed.newest).getTexture());
}

// Comparing uidCurrent with uidDesc tells the two paths apart: equal means the output from the
// package was selected, different means the linker made another one in its place.
TEST(EngineBinding, FormatOverridesSelectOrCreateLinkerOutputs) {
  Library cpu(engineLibraryPath());
  PackagePtr package = loadTestArchive();
  GraphInstances instances;
  createGraphInstances(instances, *package);
  GraphInstance& graph = *instances[0];
  {
    Renderer renderer(defaultOptions(), cpu.handle());
    renderer.push(graph);
    renderer.run(0, 0);
    const UInt maskFormat = imageOf(grabAll(output(graph, "mask"))).format;
    // Takes what the first run produced, so that later grabs are about the runs with overrides.
    for (const auto& out : graph.getOutputs()) grabAll(*out);

    // Only the pixel format: the existing output is selected with another format.
    OutputFormat format;
    format.pixelFormat = 0;  // rgba8
    output(graph, "mask").overrideFormat(format);
    renderer.push(graph);
    renderer.run(0, 0);
    const GraphBinary::Output& mask = binaryOutput(renderer, graph, "mask");
    EXPECT_EQ(mask.uidCurrent, mask.uidDesc);
    Grabbed reformatted = grabAll(output(graph, "mask"));
    ASSERT_NE(reformatted.newest, nullptr);
    EXPECT_NE(imageOf(reformatted).format, maskFormat);
    EXPECT_EQ(imageOf(reformatted).format, 0u);

    // A channel taken from another output and a size: the linker creates a new output.
    OutputFormat derived;
    derived.widthOverride = 8;
    derived.heightOverride = 8;
    derived.channelSources[0].outputUid = output(graph, "mask").mDesc.mUid;
    derived.channelSources[0].sourceChannel = 0;
    output(graph, "shaded").overrideFormat(derived);
    renderer.push(graph);
    renderer.run(0, 0);
    const GraphBinary::Output& shaded = binaryOutput(renderer, graph, "shaded");
    EXPECT_NE(shaded.uidCurrent, shaded.uidDesc);
    EXPECT_NE(shaded.index, GraphBinary::invalidIndex);
    Grabbed created = grabAll(output(graph, "shaded"));
    ASSERT_NE(created.newest, nullptr);
    EXPECT_EQ(imageOf(created).width, 8u);
  }
  instances.clear();
}

// Records cache-evict keys per engine.
class EvictRecorder : public GlobalCallbacks {
public:
  bool isCacheEvictEnabled() override { return true; }
  void onCacheEvictFlag4(std::uint64_t key) override {
    std::lock_guard<std::mutex> lock(mMutex);
    // The upper 32 bits of a key carry the engine's uid and the lower half is dropped:
    // 0x0000000300000007 records 3.
    mEngineUids.insert(static_cast<UInt>(key >> 32));
  }
  std::set<UInt> engineUids() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mEngineUids;
  }

private:
  std::mutex mMutex;
  std::set<UInt> mEngineUids;
};

TEST(EngineBinding, CacheEvictKeysNameTheirEngine) {
  Library cpu(engineLibraryPath());
  EvictRecorder recorder;
  GlobalCallbacks* previous = GlobalCallbacks::currentInstance();
  GlobalCallbacks::setInstance(&recorder);
  std::set<UInt> engines;
  {
    RenderOptions tiny = defaultOptions();
    tiny.mMemoryBudget = 0;  // the budget then holds only a few small results
    // Both renderers draw the same example, so only the engine part of the keys can be relied on
    // to tell them apart.
    ExampleScene first("rusted_metal"), second("rusted_metal");
    Renderer a(tiny, cpu.handle()), b(tiny, cpu.handle());
    a.push(first.instances);
    b.push(second.instances);
    a.run(0, 0);
    b.run(0, 0);
    // The uids are read here because the engines are gone after the closing brace.
    engines = {a.getImpl().getEngine().getInstanceUid(), b.getImpl().getEngine().getInstanceUid()};
  }
  // Restored only after both renderers are destroyed, so evictions during their teardown still
  // reach the recorder, and before the recorder itself goes out of scope.
  GlobalCallbacks::setInstance(previous);
  const std::set<UInt> keyed = recorder.engineUids();
  // Equality checks both directions: each engine evicted something, and no key names an engine
  // outside the pair.
  EXPECT_EQ(keyed, engines);
}

}  // namespace
