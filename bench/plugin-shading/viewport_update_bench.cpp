// The output node taking a new 2048 x 2048 RGBA8 result of the same size as the one before, in-process
// in the Maya stand-in with its viewport running: the CPU copy and the viewport texture updated in place
// (float conversion, upload and mipmaps). Each iteration times `morvaneNodeUpdateOutputs` on a result
// that is already waiting; rendering it is not timed.
#include "render/viewportsupport.h"
#include "system/session.h"

#include <maya/MGlobal.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

void mel(const std::string& text) {
  if (!mimpl::Session::get().execute(text, nullptr, false)) throw std::runtime_error("MEL failed: " + text);
}

int melInt(const std::string& text) {
  int result = 0;
  MGlobal::executeCommand(text.c_str(), result);
  return result;
}

void drainIdleQueue() {
  while (mimpl::Session::get().idle.run() > 0) {
  }
}

// Edits the input and waits, without taking the result, until the render thread queued its delivery.
void renderNextResult(int edit) {
  mel("setAttr g.input_low " + std::to_string(0.05 + 0.01 * (edit % 20)) + ";");
  if (!mimpl::Session::get().idle.waitForWork(std::chrono::seconds(60)))
    throw std::runtime_error("no result within 60 seconds");
}

void BM_UpdateFromResultInPlace2048(benchmark::State& state) {
  char pattern[] = "/tmp/morvane_viewport_bench_XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("no scratch folder");
  ::setenv("HOME", pattern, 1);
  ::setenv("MAYA_APP_DIR", (std::string(pattern) + "/maya").c_str(), 1);
  mimpl::render::installViewportSupport(true);
  mel("loadPlugin \"" MORVANE_PLUGIN "\";");
  mel("createNode morvaneNode -n g; createNode place2dTexture -n place; connectAttr place.outUV g.uvCoord;"
      "setAttr g.cacheToDisk 0; morvaneNodeLoadMorvane g \"" MORVANE_ARCHIVE "\";"
      "setAttr g.outputsizex 11; setAttr g.outputsizey 11; morvaneNodeActivateOutput g 0 0;");
  // The first result creates the texture; every later one of the same size updates it.
  renderNextResult(0);
  drainIdleQueue();
  const std::string output = "`morvaneNodeGetOutputNodeName g 0`";
  if (melInt("getAttr (" + output + " + \".outSizeX\")") != 2048) throw std::runtime_error("no 2048-pixel result");

  int edit = 1;
  for (auto _ : state) {
    state.PauseTiming();
    renderNextResult(edit++);
    state.ResumeTiming();
    mel("morvaneNodeUpdateOutputs g;");
    state.PauseTiming();
    drainIdleQueue();
    state.ResumeTiming();
  }
  mel("file -f -new; unloadPlugin morvanemaya;");
}
BENCHMARK(BM_UpdateFromResultInPlace2048)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
