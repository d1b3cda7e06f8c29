// Engine throughput: the two noises computed alone (no encoding), the largest example material
// through the C interface, re-rendering after one input change, and the time a stop takes. The script
// bench/engine/side-by-side-references sets these beside the reference kernels and the previous engine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "examplebinary.h"
#include "morvane_engine.h"
#include "mvn/asm/binary.h"
#include "mvn/asm/optable.h"
#include "operation.h"
#include "resources.h"
#include "workerpool.h"

namespace {

using mvn::asm_::IOType;
using mvn::asm_::Value;

// The cores this process may run on (taskset, containers), as the engine counts them.
int allCores() { return mvn::engine::usableCores(); }

// The thread count of a benchmark argument (0: every usable core); 0 when the process cannot run that many,
// so that a benchmark never reports more threads than it ran with.
int threadsOf(benchmark::State& state, int64_t argument) {
  const int threads = argument == 0 ? allCores() : static_cast<int>(argument);
  if (threads > allCores()) {
    state.SkipWithError("more threads than usable cores");
    return 0;
  }
  return threads;
}

// One node of `op` at size x size with the pool's threads; args: size, threads.
void computeNoise(benchmark::State& state, const char* op, std::vector<std::pair<const char*, Value>> params) {
  const int size = static_cast<int>(state.range(0));
  const int threads = threadsOf(state, state.range(1));
  if (threads == 0) return;
  mvn::engine::ResolvedNode node;
  node.op = static_cast<uint32_t>(mvn::asm_::findOp(op));
  node.spec = &mvn::asm_::opTable()[node.op];
  node.width = node.height = size;
  for (const auto& p : node.spec->params) node.params.push_back(p.defaultValue);
  node.inputImages.resize(node.params.size());
  for (auto& [name, value] : params) node.params[node.spec->findParam(name)] = value;
  mvn::engine::WorkerPool pool(threads);
  // Result planes from a pool, as a context gives them, so that repeated runs touch no new pages.
  auto buffers = std::make_shared<mvn::engine::BufferPool>();
  buffers->setBudget(1ull << 30);
  node.pool = buffers.get();
  std::atomic<bool> never{false};
  for (auto _ : state) {
    mvn::engine::NodeComputation computation;
    mvn::engine::findOpBuilder(node.op)(node, computation);
    for (auto& phase : computation.phases) {
      std::vector<uint8_t> done(phase.bands, 0);
      pool.run(phase.run, done, never);
    }
    benchmark::DoNotOptimize(computation.result->planes.data());
  }
  state.counters["threads"] = pool.threadCount();
  state.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(size) * size * state.iterations() / 1e6,
                                                benchmark::Counter::kIsRate);
}

// Fractal Perlin noise of 8 octaves whose first octave has a period of 256 pixels.
void BM_Fractal8(benchmark::State& state) {
  const int periods = static_cast<int>(state.range(0) / 256);
  computeNoise(state, "fractal", {{"scale", Value::ints(IOType::Int, periods)}, {"octaves", Value::ints(IOType::Int, 8)}});
}
// Cellular noise with cells of 64 pixels.
void BM_Cellular64(benchmark::State& state) {
  computeNoise(state, "cellular", {{"scale", Value::ints(IOType::Int, static_cast<int>(state.range(0) / 64))}});
}
void noiseArgs(benchmark::internal::Benchmark* b) {
  for (int size : {2048, 4096})
    for (int threads : {1, 2, 4, 0}) b->Args({size, threads});
  b->ArgNames({"size", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_Fractal8)->Apply(noiseArgs);
BENCHMARK(BM_Cellular64)->Apply(noiseArgs);

MorvaneResources resourcesFor(int threads) {
  MorvaneResources r{};
  for (int i = 0; i < 32; ++i) r.coreDisabled[i] = i < threads ? 0 : 1;
  r.memoryBudget = 8ull << 30;
  return r;
}

struct Engine {
  MorvaneContext* context = nullptr;
  MorvaneHandle* handle = nullptr;
  Engine(const std::string& binary, int threads) {
    MorvaneContextData data{};
    morvaneContextInitImpl(&context, &data, MORVANE_API_VERSION, 0);
    MorvaneResources r = resourcesFor(threads);
    morvaneHandleInit(&handle, context, binary.data(), binary.size(), &r);
  }
  ~Engine() {
    morvaneHandleRelease(handle);
    morvaneContextRelease(context);
  }
  // Sets every int2 "$outputsize" input to log2 size.
  void setSize(int log2) {
    MorvaneHandleDesc desc{};
    morvaneHandleGetDesc(handle, &desc);
    morvaneHandleSetMaxNodeSize(handle, 13, 13);
    for (uint32_t k = 0; k < desc.inputCount; ++k) {
      MorvaneInputDesc input{};
      morvaneHandleGetInputDesc(handle, k, &input);
      if (input.type != static_cast<uint32_t>(IOType::Int2)) continue;
      const int32_t value[2] = {log2, log2};
      morvaneHandlePushSetInput(handle, 0, k, input.type, value, nullptr);
    }
    morvaneHandleStart(handle, 0);
  }
  std::vector<uint32_t> imageOutputs() {
    MorvaneHandleDesc desc{};
    morvaneHandleGetDesc(handle, &desc);
    std::vector<uint32_t> outputs;
    for (uint32_t k = 0; k < desc.outputCount; ++k) {
      MorvaneOutputDesc output{};
      morvaneHandleGetOutputDesc(handle, k, &output);
      if (output.type == static_cast<uint32_t>(IOType::Image)) outputs.push_back(k);
    }
    return outputs;
  }
  void render(const std::vector<uint32_t>& outputs) {
    morvaneHandlePushOutputs(handle, 0, outputs.data(), static_cast<uint32_t>(outputs.size()), nullptr);
    morvaneHandleStart(handle, 0);
  }
};

// The example archive with the most outputs.
std::string largestExample() {
  static const std::string binary = [] {
    std::string best;
    size_t most = 0;
    for (const auto& path : enginetest::exampleArchives()) {
      enginetest::ExampleBinary example;
      std::string error;
      if (enginetest::linkExample(path, example, error) && example.outputNames.size() > most) {
        most = example.outputNames.size();
        best = example.binary;
      }
    }
    return best;
  }();
  return binary;
}

// Every output of the largest example, cache emptied between renders (textures stay engine-held).
void BM_LargestExample(benchmark::State& state) {
  const std::string binary = largestExample();
  if (binary.empty()) return state.SkipWithError("no example archives in build/examples");
  const int size = static_cast<int>(state.range(0));
  const int threads = threadsOf(state, state.range(1));
  if (threads == 0) return;
  Engine engine(binary, threads);
  int log2 = 0;
  while ((1 << log2) < size) ++log2;
  engine.setSize(log2);
  const auto outputs = engine.imageOutputs();
  for (auto _ : state) {
    morvaneContextMemoryFree(engine.context);
    engine.render(outputs);
  }
  state.counters["threads"] = threads;
  state.counters["outputs"] = static_cast<double>(outputs.size());
  state.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(size) * size * outputs.size() *
                                                    state.iterations() / 1e6,
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LargestExample)->Apply(noiseArgs);

// Two independent material chains; the seed and the tint only feed the first.
std::string twoChains() {
  mvn::asm_::Binary b;
  auto param = [](const char* op, std::map<std::string, Value> constants, std::map<std::string, uint32_t> bound) {
    mvn::asm_::BinaryNode node;
    node.op = static_cast<uint32_t>(mvn::asm_::findOp(op));
    for (const auto& p : mvn::asm_::opTable()[node.op].params) {
      mvn::asm_::BinaryParam bp;
      bp.constant = constants.count(p.name) ? constants[p.name] : p.defaultValue;
      if (bound.count(p.name)) bp.kind = mvn::asm_::BinaryParam::Kind::Input, bp.input = bound[p.name];
      node.params.push_back(bp);
    }
    return node;
  };
  b.inputs.push_back({10, "$outputsize", IOType::Int2, Value::ints(IOType::Int2, 11, 11), 1});
  b.inputs.push_back({11, "grain", IOType::Int, Value::ints(IOType::Int, 1), 1});
  b.inputs.push_back({12, "tint", IOType::Float4, Value::floats(IOType::Float4, 0.8f, 0.6f, 0.4f, 1), 1});
  auto add = [&](mvn::asm_::BinaryNode node, std::vector<uint32_t> images) {
    node.imageInputs = images;
    b.nodes.push_back(node);
    return static_cast<uint32_t>(b.nodes.size() - 1);
  };
  uint32_t a = add(param("fractal", {{"octaves", Value::ints(IOType::Int, 8)}}, {{"seed", 1}}), {});
  uint32_t aColour = add(param("gradient_map", {}, {{"color1", 2}}), {a});
  uint32_t c = add(param("cellular", {{"scale", Value::ints(IOType::Int, 32)}}, {}), {});
  uint32_t cWarp = add(param("warp", {}, {}), {c, add(param("fractal", {}, {}), {})});
  uint32_t cColour = add(param("gradient_map", {}, {}), {cWarp});
  for (auto [uid, node] : {std::pair{100u, aColour}, std::pair{101u, cColour}}) {
    mvn::asm_::BinaryOutput out;
    out.uid = uid;
    out.identifier = "out" + std::to_string(uid);
    out.node = node;
    out.sizeInput = 0;
    out.mipmaps = 0;
    b.outputs.push_back(out);
  }
  return mvn::asm_::encodeBinary(b);
}

// A full render of both outputs (cache emptied) against re-renders after a change of the first chain's
// tint (its last node only) or seed (the whole chain): as the framework does, only the output that
// depends on the changed input is requested again.
void BM_RenderAfterOneInputChange(benchmark::State& state) {
  const int64_t change = state.range(0);
  Engine engine(twoChains(), allCores());
  const std::vector<uint32_t> outputs = {0, 1};
  engine.render(outputs);
  int32_t seed = 1;
  float tint[4] = {0.8f, 0.6f, 0.4f, 1.f};
  for (auto _ : state) {
    if (change == 1) {
      tint[0] = tint[0] > 0.5f ? 0.3f : 0.8f;
      morvaneHandlePushSetInput(engine.handle, 0, 2, static_cast<uint32_t>(IOType::Float4), tint, nullptr);
    } else if (change == 2) {
      ++seed;
      morvaneHandlePushSetInput(engine.handle, 0, 1, static_cast<uint32_t>(IOType::Int), &seed, nullptr);
    } else {
      morvaneContextMemoryFree(engine.context);
    }
    engine.render(change == 0 ? outputs : std::vector<uint32_t>{0});
  }
}
BENCHMARK(BM_RenderAfterOneInputChange)->Arg(0)->Arg(1)->Arg(2)->ArgName("change")->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Time from morvaneHandleStop to Start returning, during a 4096 x 4096 render.
void BM_StopLatency(benchmark::State& state) {
  Engine engine(twoChains(), allCores());
  engine.setSize(12);
  const std::vector<uint32_t> outputs = {0, 1};
  for (auto _ : state) {
    morvaneContextMemoryFree(engine.context);
    morvaneHandleFlush(engine.handle);
    morvaneHandlePushOutputs(engine.handle, 0, outputs.data(), 2, nullptr);
    std::atomic<int64_t> stoppedAt{0};
    std::thread stopper([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      stoppedAt = std::chrono::steady_clock::now().time_since_epoch().count();
      morvaneHandleStop(engine.handle, MORVANE_STOP_ASYNC);
    });
    morvaneHandleStart(engine.handle, 0);
    const int64_t returned = std::chrono::steady_clock::now().time_since_epoch().count();
    stopper.join();
    state.SetIterationTime(std::max<int64_t>(0, returned - stoppedAt.load()) * 1e-9);
  }
}
BENCHMARK(BM_StopLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
