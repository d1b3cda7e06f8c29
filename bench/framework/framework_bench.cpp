// Loading descriptions, uid lookups, presets and visibility conditions at the sizes of large archives.
#include "morvane/framework/package.h"
#include "morvane/framework/preset.h"
#include "morvane/framework/visibleif.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace MorvaneAir;

namespace {

// Times the framework's work on package descriptions without rendering: building a package from
// XML text or archive bytes, finding inputs by uid, capturing and applying presets, and evaluating
// a visibility condition. Apart from the archive case, the data is synthetic: the XML generator
// sizes the graphs and the package helper turns that text into an owned object, from which graph
// instances are created where values are needed. Setup stays outside the timed loops. The owning
// pointer releases each package through the framework's own deleteObject, the counterpart of
// newObject.
struct PackageDeleter {
  void operator()(PackageDesc* package) const { deleteObject(package); }
};
using PackagePtr = std::unique_ptr<PackageDesc, PackageDeleter>;

// A description of `graphs` graphs with `inputs` float3 inputs each, every input altering two of the
// graph's eight outputs.
std::string generatedDescription(int graphs, int inputs) {
  std::string xml = "<mvndescription asmuid=\"1\"><graphs count=\"" + std::to_string(graphs) + "\">";
  for (int g = 0; g < graphs; ++g) {
    xml += "<graph pkgurl=\"pkg://bench/" + std::to_string(g) + "\" label=\"Graph\"><outputs count=\"8\">";
    for (int o = 0; o < 8; ++o)
      xml += "<output uid=\"" + std::to_string(1000 + o) + "\" identifier=\"out" + std::to_string(o) +
             "\" type=\"5\" format=\"0\" width=\"1024\" height=\"1024\"><outputgui label=\"Out\"><channels>"
             "<channel names=\"baseColor\"/></channels></outputgui></output>";
    xml += "</outputs><inputs count=\"" + std::to_string(inputs) + "\">";
    for (int i = 0; i < inputs; ++i) {
      // 7919 shares no factor with 900000, so uids stay distinct for any input count used here,
      // yet they are not in ascending order: input 113 gets 994847 and input 114 wraps round to
      // 102766.
      const std::string uid = std::to_string(100000 + (i * 7919) % 900000);
      // The two altered outputs always differ, since their offsets are 3 apart modulo 8: input 6
      // alters 1006 and 1001.
      xml += "<input identifier=\"in" + std::to_string(i) + "\" uid=\"" + uid + "\" type=\"2\" default=\"0.5,0.25,1\" alteroutputs=\"" +
             std::to_string(1000 + i % 8) + "," + std::to_string(1000 + (i + 3) % 8) +
             "\"><inputgui label=\"Input\" widget=\"slider\" group=\"g\"><guislider min=\"0,0,0\" max=\"1,1,1\" step=\"0.01\"/>"
             "</inputgui></input>";
    }
    xml += "</inputs></graph>";
  }
  return xml + "</graphs></mvndescription>";
}

PackagePtr generatedPackage(int graphs, int inputs) {
  const std::string xml = generatedDescription(graphs, inputs);
  return PackagePtr(newObject<PackageDesc>("", 0, xml.c_str(), OutputOptions()));
}

void BM_LoadGeneratedDescription(benchmark::State& state) {
  const std::string xml = generatedDescription(50, 300);
  for (auto _ : state) {
    // The package dies at the end of each pass, so its destruction is timed along with the
    // parsing.
    PackagePtr package(newObject<PackageDesc>("", 0, xml.c_str(), OutputOptions()));
    benchmark::DoNotOptimize(package->getGraphs().size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(xml.size()));
}
BENCHMARK(BM_LoadGeneratedDescription)->Unit(benchmark::kMillisecond);

void BM_LoadLargestExampleArchive(benchmark::State& state) {
  std::ifstream file(std::string(MORVANE_FRAMEWORK_BENCH_ARCHIVE), std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A file that could not be opened also ends up here, because reading from a failed stream yields
  // no bytes.
  if (bytes.empty()) {
    state.SkipWithError("archive not found");
    return;
  }
  for (auto _ : state) {
    PackagePtr package(newObject<PackageDesc>(bytes.data(), bytes.size(), OutputOptions()));
    benchmark::DoNotOptimize(package->getGraphs().size());
  }
}
BENCHMARK(BM_LoadLargestExampleArchive)->Unit(benchmark::kMicrosecond);

void BM_FindInput(benchmark::State& state) {
  PackagePtr package = generatedPackage(1, static_cast<int>(state.range(0)));
  const GraphDesc& graph = package->getGraphs()[0];
  std::vector<UInt> uids;
  // Only uids present in the graph are collected, so the loop below measures successful lookups,
  // spread evenly over all inputs.
  for (const auto& input : graph.mInputs) uids.push_back(input->mUid);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(graph.findInput(uids[i]));
    i = (i + 1) % uids.size();
  }
}
BENCHMARK(BM_FindInput)->Arg(30)->Arg(300)->Arg(3000);

void BM_CaptureAndApplyPreset(benchmark::State& state) {
  PackagePtr package = generatedPackage(1, 300);
  {
    GraphInstances instances;
    createGraphInstances(instances, *package);
    GraphInstance& graph = *instances[0];
    // The unchecked cast relies on every generated input being a float3. The value set differs
    // from the default of 0.5,0.25,1.
    for (const auto& input : graph.getInputs())
      static_cast<InputInstanceNumerical<Math::Vector3<float>>&>(*input).setValue({0.1f, 0.2f, 0.3f});
    for (auto _ : state) {
      // A fresh preset for each pass keeps captured values from piling up across iterations.
      Preset preset;
      preset.captureFromGraph(graph);
      benchmark::DoNotOptimize(preset.apply(graph, Preset::Apply_Reset));
    }
  }
}
BENCHMARK(BM_CaptureAndApplyPreset)->Unit(benchmark::kMicrosecond);

void BM_ApplyPresetByIdentifier(benchmark::State& state) {
  PackagePtr package = generatedPackage(1, 300);
  GraphInstances instances;
  createGraphInstances(instances, *package);
  Preset preset;
  // Generated uids start at 100000, so uid 1 can match none of them and only identifier and type
  // are left to find the input.
  for (const auto& input : package->getGraphs()[0].mInputs)
    preset.mInputValues.push_back({1, input->mIdentifier, input->mType, "0.5,0.5,0.5"});  // uid 1 is unknown
  // The same instance is reused, so from the second pass on the preset writes values the inputs
  // already hold.
  for (auto _ : state) benchmark::DoNotOptimize(preset.apply(*instances[0], Preset::Apply_Merge));
}
BENCHMARK(BM_ApplyPresetByIdentifier)->Unit(benchmark::kMicrosecond);

// A visibility condition of `bytes` length: a long sum over an input, which the evaluation must read
// whole, in time linear in its length.
void BM_VisibleIfLongExpression(benchmark::State& state) {
  PackagePtr package = generatedPackage(1, 1);
  GraphInstances instances;
  createGraphInstances(instances, *package);
  std::string text;
  int terms = 0;
  // Each term is 14 characters, so a 10240 byte target gives 732 terms and a sum of 366, which
  // equals 732 / 2. The closing 0 completes the last plus sign.
  for (; static_cast<int64_t>(text.size()) < state.range(0); ++terms) text += "input.in0.x + ";
  // The term count can be odd: 163840 bytes give 11703 terms and a sum of 5851.5, so the check
  // needs a division that keeps the fraction. Halves add up exactly in floating point at these
  // sizes, which makes the equality test reliable.
  text += "0 == " + std::to_string(terms) + " / 2";  // in0 defaults to (0.5, 0.25, 1)
  const VisibleIf::DefaultFunctor functor(*instances[0]);
  for (auto _ : state) {
    const bool visible = VisibleIf::evaluate(text.c_str(), functor);
    if (!visible) state.SkipWithError("the long sum came out wrong");
    benchmark::DoNotOptimize(visible);
  }
  // With linear evaluation the reported bytes per second stay about level from the shortest text
  // to the longest; a falling rate reveals worse growth.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_VisibleIfLongExpression)->Arg(10 << 10)->Arg(160 << 10)->Arg(1280 << 10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
