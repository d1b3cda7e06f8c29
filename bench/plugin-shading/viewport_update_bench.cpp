// The output node taking a new 2048 x 2048 RGBA8 result of the same size as the one before, in-process
// in the Maya stand-in with its viewport running: the CPU copy and the viewport texture updated in place
// (float conversion, upload and mipmaps). Each iteration times the idle pass that runs the delivery
// command `morvaneNodeUpdateOutputs` of a result that is already waiting; rendering it is not timed.
#include "render/viewportsupport.h"
#include "system/session.h"

#include <maya/MGlobal.h>
#include <maya/MMessage.h>
#include <maya/MNodeMessage.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

void mel(const std::string& text) {
  if (!mimpl::Session::get().execute(text, nullptr, false)) throw std::runtime_error("MEL failed: " + text);
}

// Counts the results the output node took (it sets outSizeX once per result).
void countResults(MNodeMessage::AttributeMessage message, MPlug& plug, MPlug&, void* clientData) {
  if ((message & MNodeMessage::kAttributeSet) && plug.partialName(false, false, false, false, false, true) == "outSizeX")
    ++*static_cast<int*>(clientData);
}

bool deliveryWaiting() {
  for (const std::string& command : mimpl::Session::get().idle.pending())
    if (command.rfind("morvaneNodeUpdateOutputs", 0) == 0) return true;
  return false;
}

// Edits the input and runs the idle queue (which submits the render) until the result's delivery is
// waiting; a delivery taken meanwhile by an idle pass makes it edit again.
void awaitDelivery(int& edit, const int& taken) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
  while (true) {
    const int before = taken;
    mel("setAttr g.input_low " + std::to_string(0.05 + 0.01 * (++edit % 20)) + ";");
    while (!deliveryWaiting() && taken == before) {
      if (Clock::now() > deadline) throw std::runtime_error("no result within 60 seconds");
      mimpl::IdleQueue& idle = mimpl::Session::get().idle;
      if (!idle.empty()) idle.run();
      else idle.waitForWork(std::chrono::milliseconds(5));
    }
    if (taken == before) return;
  }
}

void BM_UpdateFromResultInPlace2048(benchmark::State& state) {
  char pattern[] = "/tmp/morvane_viewport_bench_XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("no scratch folder");
  ::setenv("HOME", pattern, 1);
  ::setenv("MAYA_APP_DIR", (std::string(pattern) + "/maya").c_str(), 1);
  mimpl::Session::get().log.setEcho(false);
  mimpl::render::installViewportSupport(true);
  mel("loadPlugin \"" MORVANE_PLUGIN "\";");
  mel("createNode morvaneNode -n g; createNode place2dTexture -n place; connectAttr place.outUV g.uvCoord;"
      "setAttr g.cacheToDisk 0; morvaneNodeLoadMorvane g \"" MORVANE_ARCHIVE "\";"
      "setAttr g.outputsizex 11; setAttr g.outputsizey 11; morvaneNodeActivateOutput g 0 1;");
  MString outputName;
  MGlobal::executeCommand("morvaneNodeGetOutputNodeName g 0", outputName);
  MSelectionList list;
  MObject outputNode;
  list.add(outputName);
  list.getDependNode(0, outputNode);
  int taken = 0;
  MCallbackId callback = MNodeMessage::addAttributeChangedCallback(outputNode, countResults, &taken);

  // The first 2048-pixel result creates the texture; every later one of the same size updates it.
  int edit = 0;
  int width = 0;
  while (width != 2048) {
    awaitDelivery(edit, taken);
    mimpl::Session::get().idle.run();
    MGlobal::executeCommand("getAttr " + outputName + ".outSizeX", width);
  }

  for (auto _ : state) {
    state.PauseTiming();
    awaitDelivery(edit, taken);
    const int before = taken;
    state.ResumeTiming();
    mimpl::Session::get().idle.run();
    if (taken != before + 1) state.SkipWithError("the idle pass delivered no result");
  }
  MMessage::removeCallback(callback);
  mel("file -f -new; unloadPlugin morvanemaya;");
}
BENCHMARK(BM_UpdateFromResultInPlace2048)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
