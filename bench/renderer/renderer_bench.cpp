// The renderer under an interactive load: a slider drag at 60 edits per second, the framework's own cost
// per edit, and a relink after a second instance was added.
#include "details/detailsrendererimpl.h"
#include "morvane/framework/graph.h"
#include "morvane/framework/package.h"
#include "morvane/framework/rendercallbacks.h"
#include "morvane/framework/renderer.h"
#include "morvane/framework/renderresult.h"
#include "morvane/framework/runflags.h"

#include <morvane_engine.h>

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

using namespace MorvaneAir;
using Clock = std::chrono::steady_clock;

namespace {

struct PackageDeleter {
  void operator()(PackageDesc* package) const { deleteObject(package); }
};
using PackagePtr = std::unique_ptr<PackageDesc, PackageDeleter>;

PackagePtr loadArchive(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  PackagePtr package(newObject<PackageDesc>(bytes.data(), bytes.size(), OutputOptions()));
  if (package->getGraphs().empty()) throw std::runtime_error("cannot load " + path);
  return package;
}

void* openLibrary(const std::string& path) {
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) throw std::runtime_error(dlerror());
  return library;
}

const std::string cpuEngine = MORVANE_BUILD_DIR "/module/bin/libmorvane_sse2_blend.so.1";

// The processors this process may run on (its affinity mask: taskset, containers, cgroups), which can
// be fewer than the machine has.
unsigned usableCpuCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}

RenderOptions options() {
  RenderOptions result;
  result.mMemoryBudget = 2048ull << 20;
  result.mCpuCount = usableCpuCount();
  result.mMaxNodeSize = 13;
  return result;
}

// Names the engine's thread count in the report.
void labelThreads(benchmark::State& state) { state.SetLabel(std::to_string(options().mCpuCount) + " engine threads"); }

InputInstanceBase& findInput(GraphInstance& instance, const char* identifier) {
  for (const auto& input : instance.getInputs())
    if (input->mDesc.mIdentifier == identifier) return *input;
  throw std::runtime_error(identifier);
}

// The first float input that alters an output: the slider being dragged.
InputInstanceNumerical<float>& sliderOf(GraphInstance& instance) {
  for (const auto& input : instance.getInputs())
    if (input->mDesc.mType == MorvaneIOType_Float && !input->mIsSystemInput && !input->mDesc.mAffectedOutputUids.empty())
      return static_cast<InputInstanceNumerical<float>&>(*input);
  throw std::runtime_error("no float input");
}

void setSize(GraphInstance& instance, int log2Size) {
  static_cast<InputInstanceNumerical<Math::Vector2<int>>&>(findInput(instance, "$outputsize")).setValue({log2Size, log2Size});
}

// Counts the runs that delivered outputs and when each delivered its latest one.
class DeliveryCounter : public RenderCallbacks {
public:
  void outputComputed(UInt runUid, std::size_t, const GraphInstance*, OutputInstance*) override {
    std::lock_guard<std::mutex> lock(mMutex);
    mLastDelivery[runUid] = Clock::now();
  }
  Clock::time_point lastDelivery(UInt runUid) {
    std::lock_guard<std::mutex> lock(mMutex);
    return mLastDelivery.at(runUid);
  }
  std::size_t runsDelivered() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mLastDelivery.size();
  }

private:
  std::mutex mMutex;
  std::map<UInt, Clock::time_point> mLastDelivery;
};

void drainResults(GraphInstance& instance) {
  for (const auto& output : instance.getOutputs())
    while (output->grabResult()) {
    }
}

MorvaneEngineStatistics engineStatistics(void* library, Renderer& renderer) {
  auto statistics = reinterpret_cast<PFN_morvaneEngineGetStatistics>(dlsym(library, "morvaneEngineGetStatistics"));
  MorvaneEngineStatistics result{};
  statistics(renderer.getImpl().getEngine().getContext(), &result);
  return result;
}

double milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// 120 edits of one input at 60 per second, each pushed and run as the plug-in does (flags 15, or 7:
// without keep-computing, for comparison), against the time of one render of the same outputs after
// one edit.
void BM_SliderDrag(benchmark::State& state) {
  void* library = openLibrary(cpuEngine);
  PackagePtr package = loadArchive(MORVANE_BUILD_DIR "/examples/rusted_metal.mvnar");
  for (auto _ : state) {
    GraphInstances instances;
    createGraphInstances(instances, *package);
    GraphInstance& graph = *instances[0];
    setSize(graph, 10);
    InputInstanceNumerical<float>& slider = sliderOf(graph);
    DeliveryCounter counter;
    Renderer renderer(options(), library);
    renderer.setRenderCallbacks(&counter);
    renderer.push(graph);
    renderer.run(0, 0);
    drainResults(graph);

    // One render after one edit of the slider (what each edit costs when nothing supersedes it).
    slider.setValue(slider.getValue() + 0.01f);
    renderer.push(graph);
    const Clock::time_point oneStart = Clock::now();
    renderer.run(0, 0);
    const double oneRender = milliseconds(Clock::now() - oneStart);
    drainResults(graph);
    const MorvaneEngineStatistics before = engineStatistics(library, renderer);
    const std::size_t runsBefore = counter.runsDelivered();

    const float start = slider.getValue();
    const auto period = std::chrono::microseconds(1000000 / 60);
    Clock::time_point next = Clock::now();
    UInt last = 0;
    Clock::time_point lastEdit;
    for (int edit = 1; edit <= 120; ++edit) {
      std::this_thread::sleep_until(next);
      next += period;
      slider.setValue(start + 0.002f * static_cast<float>(edit % 60));
      renderer.push(graph);
      lastEdit = Clock::now();
      last = renderer.run(static_cast<UInt>(state.range(0)), 0);
      drainResults(graph);
    }
    renderer.flush();
    drainResults(graph);
    const double latency = milliseconds(counter.lastDelivery(last) - lastEdit);
    const MorvaneEngineStatistics after = engineStatistics(library, renderer);

    const double completed = static_cast<double>(counter.runsDelivered() - runsBefore);
    state.counters["one_render_ms"] = oneRender;
    state.counters["last_result_ms"] = latency;
    state.counters["ratio"] = latency / oneRender;
    state.counters["runs_completed"] = completed;
    state.counters["runs_abandoned"] = 120 - completed;
    state.counters["nodes_computed"] = static_cast<double>(after.nodesComputed - before.nodesComputed);
    state.SetIterationTime((milliseconds(Clock::now() - oneStart)) / 1000.0);
  }
  labelThreads(state);
  dlclose(library);
}
BENCHMARK(BM_SliderDrag)->Arg(15)->Arg(7)->ArgNames({"flags"})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The renderer's own work per edit on a graph of 300 inputs, with an engine that computes nothing:
// "client" times the plug-in thread's push, delta and asynchronous run (flags 15) once the previous
// edit was processed; "synchronous" a whole push and run(0), render thread and hand-overs included.
void BM_EditOverhead(benchmark::State& state) {
  void* library = openLibrary(MORVANE_FAKE_ENGINE);
  PackagePtr package = loadArchive(MORVANE_WIDE_ARCHIVE);
  GraphInstances instances;
  createGraphInstances(instances, *package);
  GraphInstance& graph = *instances[0];
  auto& slider = static_cast<InputInstanceNumerical<float>&>(findInput(graph, "in0"));
  const bool synchronous = state.range(0) != 0;
  {
    Renderer renderer(options(), library);
    renderer.push(graph);
    renderer.run(0, 0);
    float value = 0.0f;
    for (auto _ : state) {
      slider.setValue(value += 1.0f);
      renderer.push(graph);
      const UInt run = renderer.run(synchronous ? 0u : 15u, 0);
      state.PauseTiming();
      while (renderer.isPending(run)) std::this_thread::yield();
      drainResults(graph);
      state.ResumeTiming();
    }
    renderer.flush();
    drainResults(graph);
  }
  instances.clear();
  dlclose(library);
}
BENCHMARK(BM_EditOverhead)->Arg(0)->Arg(1)->ArgNames({"synchronous"})->Unit(benchmark::kMicrosecond);

// A first link and render of one instance, against the relink after a second instance was added.
void BM_Relink(benchmark::State& state) {
  void* library = openLibrary(cpuEngine);
  PackagePtr package = loadArchive(MORVANE_BUILD_DIR "/examples/rusted_metal.mvnar");
  for (auto _ : state) {
    GraphInstances instances;
    createGraphInstances(instances, *package);
    createGraphInstances(instances, *package);
    for (const auto& instance : instances) setSize(*instance, 10);
    Renderer renderer(options(), library);
    renderer.push(*instances[0]);
    const Clock::time_point first = Clock::now();
    renderer.run(0, 0);
    const double firstLink = milliseconds(Clock::now() - first);
    const MorvaneEngineStatistics afterFirst = engineStatistics(library, renderer);
    renderer.push(*instances[1]);
    const Clock::time_point second = Clock::now();
    renderer.run(0, 0);
    const double relink = milliseconds(Clock::now() - second);
    const MorvaneEngineStatistics afterSecond = engineStatistics(library, renderer);
    for (const auto& instance : instances) drainResults(*instance);
    state.counters["first_link_ms"] = firstLink;
    state.counters["relink_ms"] = relink;
    state.counters["relink_nodes_computed"] = static_cast<double>(afterSecond.nodesComputed - afterFirst.nodesComputed);
    state.counters["first_nodes_computed"] = static_cast<double>(afterFirst.nodesComputed);
    state.SetIterationTime((firstLink + relink) / 1000.0);
  }
  labelThreads(state);
  dlclose(library);
}
BENCHMARK(BM_Relink)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
