// The main plug-in inside the Maya stand-in, in-process: the cost of an attribute edit up to the
// render request on a graph of 300 inputs, slider drags, loading the largest example to its first
// rendered outputs against the engine alone, and opening a scene of 20 graph nodes.
#include "system/session.h"

#include "examplebinary.h"
#include "morvane_engine.h"
#include "mvn/asm/binary.h"

#include <maya/MDGMessage.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MMessage.h>
#include <maya/MNodeMessage.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void mel(const std::string& text) {
  if (!mimpl::Session::get().execute(text, nullptr, false)) throw std::runtime_error("MEL failed: " + text);
}

// One session for the whole program: a scratch home as the Maya application folder, the plug-in loaded.
class PluginSession {
public:
  static PluginSession& get() {
    static PluginSession session;
    return session;
  }
  const std::string& folder() const { return mFolder; }

private:
  PluginSession() {
    char pattern[] = "/tmp/morvane_plugin_bench_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("no scratch folder");
    mFolder = pattern;
    ::setenv("HOME", mFolder.c_str(), 1);
    ::setenv("MAYA_APP_DIR", (mFolder + "/maya").c_str(), 1);
    mimpl::Session::get().log.setEcho(false);
    mel("loadPlugin \"" MORVANE_PLUGIN "\";");
  }
  std::string mFolder;
};

MPlug findPlug(const char* name) {
  MSelectionList list;
  MPlug plug;
  if (!list.add(name) || !list.getPlug(0, plug)) throw std::runtime_error(std::string("no plug ") + name);
  return plug;
}

// Results come back through the idle queue; running it also submits the requests that waited.
void drainIdleQueue() {
  mimpl::Session& session = mimpl::Session::get();
  while (session.idle.run() > 0) {
  }
  session.log.clear();
}

// Setting a plug runs the node's attribute-changed callback synchronously; for an input attribute it
// copies the value into the graph input and asks the engine holder for a render. The plain attribute
// (no graph input) measures the same path without the input lookup, the copy and the request.
void editLoop(benchmark::State& state, const char* plugName) {
  PluginSession::get();
  mel("file -f -new; createNode morvaneNode -n wide; morvaneNodeLoadMorvane wide \"" MORVANE_WIDE_ARCHIVE "\";");
  MPlug plug = findPlug(plugName);
  float value = 0.25f;
  std::size_t edits = 0;
  for (auto _ : state) {
    value = value == 0.25f ? 0.75f : 0.25f;
    plug.setFloat(value);
    if (++edits % 32 == 0) {
      state.PauseTiming();
      drainIdleQueue();
      state.ResumeTiming();
    }
  }
  drainIdleQueue();
  mel("file -f -new;");
}

void BM_EditInputOf300(benchmark::State& state) { editLoop(state, "wide.input_in150"); }
void BM_EditPlainAttribute(benchmark::State& state) { editLoop(state, "wide.uCoord"); }

using Clock = std::chrono::steady_clock;

// Times at which the output node took a new result (it sets outSizeX once per result it takes).
void onOutputAttribute(MNodeMessage::AttributeMessage message, MPlug& plug, MPlug&, void* clientData) {
  if ((message & MNodeMessage::kAttributeSet) && plug.partialName(false, false, false, false, false, true) == "outSizeX")
    static_cast<std::vector<Clock::time_point>*>(clientData)->push_back(Clock::now());
}

// Runs the idle queue (where results arrive) until `until`, or until `done` holds.
template <typename Done> void serveUntil(Clock::time_point until, Done done) {
  while (Clock::now() < until && !done()) {
    if (mimpl::Session::get().idle.run() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Drags of 120 edits at 60 Hz on the largest example at 1024 x 1024, all image outputs active. The
// reference is one render on its own: edit, then wait for the result, ten times (the render plus one
// idle hop). Reported: the rate at which results reach the output node during the drag against
// min(60 Hz, that render rate), and the time from the last edit to its result against one render.
void BM_DragAt60Hz(benchmark::State& state) {
  PluginSession::get();
  mel("file -f -new; createNode morvaneNode -n drag; createNode place2dTexture -n place;"
      "connectAttr place.outUV drag.uvCoord; connectAttr place.outUvFilterSize drag.uvFilterSize;"
      "setAttr drag.cacheToDisk 0; morvaneNodeLoadMorvane drag \""
      MORVANE_EXAMPLES "/rusted_metal.mvnar\"; setAttr drag.outputsizex 10; setAttr drag.outputsizey 10;");
  for (int k = 0; k < 6; ++k) mel("morvaneNodeActivateOutput drag " + std::to_string(k) + " " + (k == 5 ? "1" : "0") + ";");
  drainIdleQueue();
  MString outputName;
  MGlobal::executeCommand("morvaneNodeGetOutputNodeName drag 0", outputName);
  MSelectionList list;
  MObject outputNode;
  list.add(outputName);
  list.getDependNode(0, outputNode);
  std::vector<Clock::time_point> results;
  MCallbackId callback = MNodeMessage::addAttributeChangedCallback(outputNode, onOutputAttribute, &results);

  auto edit = [](int k) {
    mel("setAttr drag.input_steel_colour " + std::to_string(0.2 + 0.6 * (k % 100) / 100.0) + " 0.4 0.5;");
  };
  const auto timeout = std::chrono::seconds(30);
  std::vector<double> renders;
  for (int k = 0; k < 10; ++k) {
    const std::size_t before = results.size();
    const Clock::time_point start = Clock::now();
    edit(k);
    serveUntil(start + timeout, [&] { return results.size() > before; });
    renders.push_back(milliseconds(Clock::now() - start));
    drainIdleQueue();
  }
  const double render = median(renders);
  const double expectedRate = std::min(60.0, 1000.0 / render);

  std::vector<double> rateRatios, latencies;
  for (auto _ : state) {
    for (int drag = 0; drag < 10; ++drag) {
      results.clear();
      const Clock::time_point start = Clock::now();
      Clock::time_point lastEdit = start;
      for (int k = 0; k < 120; ++k) {
        serveUntil(start + std::chrono::microseconds(16667 * k), [] { return false; });
        lastEdit = Clock::now();
        edit(drag * 7 + k);
      }
      // The drag is over when no result came for three renders' time.
      const auto quiet = std::chrono::microseconds(static_cast<long>(3000 * render));
      std::size_t seen = 0;
      Clock::time_point lastChange = Clock::now();
      serveUntil(lastEdit + timeout, [&] {
        if (results.size() != seen) seen = results.size(), lastChange = Clock::now();
        return Clock::now() - lastChange > quiet;
      });
      const auto during = std::count_if(results.begin(), results.end(), [&](Clock::time_point t) { return t <= lastEdit; });
      rateRatios.push_back(during / (milliseconds(lastEdit - start) / 1000.0) / expectedRate);
      latencies.push_back(results.empty() ? -1 : milliseconds(results.back() - lastEdit));
    }
  }
  state.counters["render_ms"] = render;
  state.counters["result_rate_ratio"] = median(rateRatios);
  state.counters["last_result_ms"] = median(latencies);
  state.counters["last_result_per_render"] = median(latencies) / render;
  MMessage::removeCallback(callback);
  mel("file -f -new;");
}

// The example archive whose linked binary has the most outputs.
std::string largestExample() {
  std::string largest;
  std::size_t most = 0;
  for (const std::string& archive : enginetest::exampleArchives()) {
    enginetest::ExampleBinary example;
    std::string error;
    if (enginetest::linkExample(archive, example, error) && example.outputNames.size() > most)
      most = example.outputNames.size(), largest = archive;
  }
  if (largest.empty()) throw std::runtime_error("no example archives");
  return largest;
}

// One cold render by the engine alone of every output of an archive's first graph (the graph a graph
// node shows after loading it), from the archive linked with every output selected, as the framework
// links a graph: a new context and handle (as the framework makes them on its first link), the output
// size and the plug-in's resources (every core the process may use, its default memory budget, nodes
// up to 8192), and every result fetched, textures handed back, as a client does. Milliseconds from the
// context's creation to the last output.
class EngineAlone {
public:
  explicit EngineAlone(const std::string& archive) {
    std::string error;
    if (!enginetest::linkExample(archive, mExample, error)) throw std::runtime_error(error);
    // Outputs are in graph order; the first graph's carry its url before the identifier.
    const std::string graph = mExample.outputNames.front().substr(0, mExample.outputNames.front().rfind('/'));
    for (uint32_t k = 0; k < mExample.outputNames.size(); ++k)
      if (mExample.outputNames[k].rfind(graph + "/", 0) == 0) mOutputs.push_back(k);
    mvn::asm_::Binary binary;
    if (!mvn::asm_::decodeBinary(mExample.binary.data(), mExample.binary.size(), binary, error))
      throw std::runtime_error(error);
    for (uint32_t k = 0; k < binary.inputs.size(); ++k)
      if (binary.inputs[k].identifier == "$outputsize") mSizeInputs.push_back(k);
  }
  std::size_t outputCount() const { return mOutputs.size(); }

  double render(int log2) const {
    const Clock::time_point start = Clock::now();
    MorvaneContext* context = nullptr;
    MorvaneContextData data{};
    if (morvaneContextInitImpl(&context, &data, MORVANE_API_VERSION, MORVANE_PLATFORM_MEMORY) != 0)
      throw std::runtime_error("engine context");
    morvaneContextSetCallback(context, MorvaneCallback_OutputCompleted, reinterpret_cast<void (*)()>(&fetch));
    MorvaneResources resources{};
    resources.memoryBudget = resources.memoryBudgetCopy = (512ull << 20) | 0x4000u;
    MorvaneHandle* handle = nullptr;
    if (morvaneHandleInit(&handle, context, mExample.binary.data(), mExample.binary.size(), &resources) != 0)
      throw std::runtime_error("engine handle");
    morvaneHandleSetMaxNodeSize(handle, 13, 13);
    const int32_t size[2] = {log2, log2};
    for (uint32_t input : mSizeInputs) morvaneHandlePushSetInput(handle, 0, input, Int2Type, size, nullptr);
    Fetched fetched{context, 0};
    morvaneHandlePushOutputs(handle, 0, mOutputs.data(), static_cast<uint32_t>(mOutputs.size()), &fetched);
    morvaneHandleStart(handle, 0);
    const double elapsed = milliseconds(Clock::now() - start);
    morvaneHandleRelease(handle);
    morvaneContextRelease(context);
    if (fetched.count != mOutputs.size()) throw std::runtime_error("the engine left outputs out");
    return elapsed;
  }

private:
  struct Fetched {
    MorvaneContext* context;
    uint32_t count;
  };
  static void fetch(MorvaneHandle* handle, uint32_t index, void* userData) {
    auto* fetched = static_cast<Fetched*>(userData);
    MorvaneOutputDesc output{};
    morvaneHandleGetOutputDesc(handle, index, &output);
    TextureAgnostic texture{};
    std::array<unsigned char, 16> value{};
    if (output.type == ImageType) {
      if (morvaneHandleGetOutputs(handle, MORVANE_GET_TEXTURE, index, 1, &texture) != 0) return;
      morvaneContextTextureRelease(fetched->context, &texture);
    } else if (morvaneHandleGetOutputs(handle, MORVANE_GET_VALUE, index, 1, value.data()) != 0) {
      return;
    }
    ++fetched->count;
  }
  static constexpr uint32_t ImageType = 5, Int2Type = 8;

  enginetest::ExampleBinary mExample;
  std::vector<uint32_t> mOutputs;
  std::vector<uint32_t> mSizeInputs;
};

// The output nodes made in a scene, and those of them that took a result of the expected width (an
// output node sets outSizeX once per result it takes).
class FirstResults {
public:
  explicit FirstResults(int width) : mWidth(width) {
    mAdded = MDGMessage::addNodeAddedCallback(&FirstResults::onAdded, "morvaneOutputNode", this);
  }
  ~FirstResults() {
    MMessage::removeCallback(mAdded);
    for (MCallbackId id : mChanged) MMessage::removeCallback(id);
  }
  bool allArrived() const { return mCreated > 0 && mArrived.size() == mCreated; }

private:
  static void onAdded(MObject& node, void* clientData) {
    auto* self = static_cast<FirstResults*>(clientData);
    ++self->mCreated;
    self->mChanged.push_back(MNodeMessage::addAttributeChangedCallback(node, &FirstResults::onChanged, self));
  }
  static void onChanged(MNodeMessage::AttributeMessage message, MPlug& plug, MPlug&, void* clientData) {
    auto* self = static_cast<FirstResults*>(clientData);
    if ((message & MNodeMessage::kAttributeSet) && plug.partialName(false, false, false, false, false, true) == "outSizeX" &&
        plug.asInt() == self->mWidth)
      self->mArrived.insert(MFnDependencyNode(plug.node()).name().asChar());
  }

  const int mWidth;
  MCallbackId mAdded = 0;
  std::vector<MCallbackId> mChanged;
  std::size_t mCreated = 0;
  std::set<std::string> mArrived;
};

// morvaneUtilityCreateAndLoad of the example with the most outputs, then every image output activated
// with an immediate render, as the attribute editor and the main job do, until every output node holds
// its first result; against the engine alone rendering the same outputs (the examples' formats are all
// among those the plug-in asks for, so the engine makes the same images). Both start cold: the plug-in is loaded again before each round, so that its
// renderer makes a new engine context with an empty cache, as the engine alone does. The rounds
// alternate, on the cores the process may use (run it under taskset). Arguments: the global
// resolution's log2, and whether new nodes cache their images to files (the default) or not.
// Reported: medians of both, and the overhead of the framework and the plug-in against the engine.
void BM_CreateAndLoadToFirstResults(benchmark::State& state) {
  const int log2 = static_cast<int>(state.range(0));
  const std::string archive = largestExample();
  const std::string reload = "file -f -new; unloadPlugin morvanemaya; loadPlugin \"" MORVANE_PLUGIN "\";";
  PluginSession::get();
  const EngineAlone engine(archive);
  // Settings are saved at unload and read at load.
  auto configure = [&](int width, int autoBake) {
    mel("morvaneSetGlobalWidth " + std::to_string(width) + "; morvaneSetGlobalHeight " + std::to_string(width) +
        "; morvaneSetAutoBakeDefault " + std::to_string(autoBake) + ";" + reload);
  };
  configure(1 << log2, static_cast<int>(state.range(1)));
  std::vector<double> plugin, alone;
  for (auto _ : state) {
    mel(reload);
    FirstResults results(1 << log2);
    const Clock::time_point start = Clock::now();
    mel("morvaneUtilityCreateAndLoad \"" + archive + "\";"
        "string $graph[] = `ls -type morvaneNode`;"
        "int $count = `morvaneNodeGetOutputCount $graph[0]`;"
        "for ($o = 0; $o < $count; $o++)"
        "  if (!`morvaneNodeGetOutputIsValue $graph[0] $o`) morvaneNodeActivateOutput $graph[0] $o 1;");
    const double elapsed = milliseconds(Clock::now() - start);
    int outputs = 0;
    MGlobal::executeCommand("string $graph[] = `ls -type morvaneNode`; morvaneNodeGetOutputCount $graph[0];", outputs);
    if (!results.allArrived() || static_cast<std::size_t>(outputs) != engine.outputCount()) {
      state.SkipWithError("an output node has no result, or the engine renders other outputs");
      break;
    }
    plugin.push_back(elapsed);
    alone.push_back(engine.render(log2));
    state.SetIterationTime(elapsed / 1000.0);
  }
  configure(512, 1);
  if (plugin.empty()) return;
  state.counters["plugin_ms"] = median(plugin);
  state.counters["engine_ms"] = median(alone);
  state.counters["overhead_pct"] = 100.0 * (median(plugin) / median(alone) - 1.0);
}

// Opening a scene of 20 graph nodes (the examples in turn): every archive is read again and rendered
// once, synchronously, after the file is read. Argument: output size exponent.
void BM_OpenSceneOf20GraphNodes(benchmark::State& state) {
  const std::string scene = PluginSession::get().folder() + "/twenty.ma";
  const char* examples[] = {"bricks", "fabrics", "rusted_metal", "wood_planks"};
  mel("file -f -new;");
  for (int k = 0; k < 20; ++k) {
    const std::string node = "n" + std::to_string(k);
    mel("createNode morvaneNode -n " + node + "; morvaneNodeLoadMorvane " + node + " \"" MORVANE_EXAMPLES "/" +
        examples[k % 4] + ".mvnar\"; setAttr " + node + ".outputsizex " + std::to_string(state.range(0)) +
        "; setAttr " + node + ".outputsizey " + std::to_string(state.range(0)) + ";");
  }
  drainIdleQueue();
  mel("file -rename \"" + scene + "\"; file -save -type \"mayaAscii\";");
  for (auto _ : state) {
    mel("file -f -o \"" + scene + "\";");
    state.PauseTiming();
    drainIdleQueue();
    state.ResumeTiming();
  }
  mel("file -f -new;");
}

BENCHMARK(BM_EditInputOf300)->Unit(benchmark::kMicrosecond)->Iterations(4000);
BENCHMARK(BM_EditPlainAttribute)->Unit(benchmark::kMicrosecond)->Iterations(4000);
BENCHMARK(BM_CreateAndLoadToFirstResults)->Args({9, 0})->Args({10, 0})->Args({9, 1})->Args({10, 1})->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK(BM_DragAt60Hz)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenSceneOf20GraphNodes)->Arg(5)->Arg(9)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// The plug-in is unloaded before the program exits, as a host does at quit.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PluginSession::get();
  mel("file -f -new; unloadPlugin morvanemaya;");
  return 0;
}
