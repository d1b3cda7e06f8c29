// The main plug-in inside the Maya stand-in, in-process: the cost of an attribute edit up to the
// render request on a graph of 300 inputs, and opening a scene of 20 graph nodes.
#include "system/session.h"

#include <maya/MGlobal.h>
#include <maya/MMessage.h>
#include <maya/MNodeMessage.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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
