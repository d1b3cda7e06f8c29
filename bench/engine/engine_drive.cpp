// Drives an engine library given by path, so that two builds of the engine (this one and an earlier
// one) can be timed side by side on the same binaries and cores. One measurement per invocation, printed
// as "key=value" words on one line:
//   engine_drive link ARCHIVE OUT.mvnbin             link an example archive with every output selected
//   engine_drive hash LIBRARY BINARY LOG2 THREADS     a hash of every image output's texture
//   engine_drive render LIBRARY BINARY LOG2 THREADS RUNS     full renders of every image output, cache
//                                                            emptied between runs
//   engine_drive rerender LIBRARY BINARY LOG2 THREADS RUNS   renders after a change of the float input
//                                                            that feeds the fewest nodes of one output
//   engine_drive drag LIBRARY ARCHIVE LOG2 THREADS           120 slider edits at 60 per second through the
//                                                            framework with the plug-in's run flags
//   engine_drive dump LIBRARY fractal|cellular LOG2 OUT.raw  the noise the reference kernels compute (8
//                                                            octaves of 256 pixels, or cells of 64), as
//                                                            raw 32-bit floats
// Times are in milliseconds, medians ("ms") and fastest runs ("best_ms"), which a loaded machine disturbs
// least; "faults" are minor page faults per run after a warm-up run.
#include <dlfcn.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "examplebinary.h"
#include "morvane/framework/graph.h"
#include "morvane/framework/package.h"
#include "morvane/framework/rendercallbacks.h"
#include "morvane/framework/renderer.h"
#include "morvane/framework/renderresult.h"
#include "morvane_engine.h"
#include "mvn/asm/binary.h"
#include "mvn/asm/optable.h"

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Binary mode keeps the bytes unchanged, since archives, linked binaries and their sizes go to the
// engine as they are. An empty file gives an empty string; a file that cannot be opened throws.
std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The counter covers the whole process, with its threads, and only grows, so callers take a
// reading before and after the work and subtract.
long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// This is a high-water mark: it never falls, so it includes loading and warm-up as well as the
// timed work. Linux reports it in KiB.
long peakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Takes a copy, so sorting leaves the caller's order alone. An even count picks the upper of the
// two middle values: four times give the element at index 2. No values give 0.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

// RTLD_NOW resolves every function reference at load, so a gap fails here and no lazy binding
// falls into a timed run. RTLD_LOCAL keeps the library's symbols from satisfying references of
// libraries loaded later. The handle stays open until the process ends, which keeps the bound
// function pointers valid.
void* openLibrary(const std::string& path) {
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) throw std::runtime_error(dlerror());
  return library;
}

// The C interface of one engine library, bound by name.
struct EngineApi {
  PFN_morvaneContextInitImpl contextInit;
  PFN_morvaneContextRelease contextRelease;
  PFN_morvaneContextSetCallback setCallback;
  PFN_morvaneContextMemoryFree memoryFree;
  PFN_morvaneContextTextureRelease textureRelease;
  PFN_morvaneHandleInit handleInit;
  PFN_morvaneHandleRelease handleRelease;
  PFN_morvaneHandlePushOutputs pushOutputs;
  PFN_morvaneHandleStart start;
  PFN_morvaneHandleGetOutputs getOutputs;
  PFN_morvaneHandlePushSetInput pushSetInput;
  PFN_morvaneHandleGetDesc getDesc;
  PFN_morvaneHandleGetOutputDesc getOutputDesc;
  PFN_morvaneHandleGetInputDesc getInputDesc;
  PFN_morvaneHandleSetMaxNodeSize setMaxNodeSize;

  // The first absent symbol throws, so a constructed EngineApi holds no null pointer and callers
  // need not test its members.
  explicit EngineApi(void* library) {
    bind(library, contextInit, "morvaneContextInitImpl");
    bind(library, contextRelease, "morvaneContextRelease");
    bind(library, setCallback, "morvaneContextSetCallback");
    bind(library, memoryFree, "morvaneContextMemoryFree");
    bind(library, textureRelease, "morvaneContextTextureRelease");
    bind(library, handleInit, "morvaneHandleInit");
    bind(library, handleRelease, "morvaneHandleRelease");
    bind(library, pushOutputs, "morvaneHandlePushOutputs");
    bind(library, start, "morvaneHandleStart");
    bind(library, getOutputs, "morvaneHandleGetOutputs");
    bind(library, pushSetInput, "morvaneHandlePushSetInput");
    bind(library, getDesc, "morvaneHandleGetDesc");
    bind(library, getOutputDesc, "morvaneHandleGetOutputDesc");
    bind(library, getInputDesc, "morvaneHandleGetInputDesc");
    bind(library, setMaxNodeSize, "morvaneHandleSetMaxNodeSize");
  }
  // Fn is deduced from the member, so each address is cast to the type declared above. Only the
  // name is checked: a library whose function has the same name but another signature would still
  // bind.
  template <typename Fn>
  static void bind(void* library, Fn& fn, const char* name) {
    fn = reinterpret_cast<Fn>(dlsym(library, name));
    if (!fn) throw std::runtime_error(std::string("missing ") + name);
  }
};

// One handle on a binary at 2^log2 a side with `threads` cores, every texture handed back at once.
class Session {
 public:
  // The session keeps a reference to `api`, which must outlive it. Nothing is rendered here: the
  // size is pushed to the handle, and the first render() starts it.
  Session(const EngineApi& api, const std::string& binary, int log2, int threads) : api_(api) {
    MorvaneContextData data{};
    if (api_.contextInit(&context_, &data, MORVANE_API_VERSION, MORVANE_PLATFORM_MEMORY) != 0)
      throw std::runtime_error("context");
    api_.setCallback(context_, MorvaneCallback_OutputCompleted, reinterpret_cast<void (*)()>(&outputCompleted));
    MorvaneResources resources{};
    // Cores are switched off one by one: 4 threads leave slots 0 to 3 enabled and disable 4 to 31.
    // A count of 32 or more leaves all slots enabled.
    for (int i = 0; i < 32; ++i) resources.coreDisabled[i] = i < threads ? 0 : 1;
    resources.memoryBudget = resources.memoryBudgetCopy = 2048ull << 20;
    if (api_.handleInit(&handle_, context_, binary.data(), binary.size(), &resources) != 0)
      throw std::runtime_error("handle");
    api_.setMaxNodeSize(handle_, 13, 13);
    MorvaneHandleDesc desc{};
    api_.getDesc(handle_, &desc);
    for (uint32_t k = 0; k < desc.inputCount; ++k) {
      MorvaneInputDesc input{};
      api_.getInputDesc(handle_, k, &input);
      // The choice goes by type and not by name, so every Int2 input receives the size, whereas
      // drag looks for "$outputsize".
      if (input.type != static_cast<uint32_t>(mvn::asm_::IOType::Int2)) continue;
      const int32_t size[2] = {log2, log2};
      api_.pushSetInput(handle_, 0, k, input.type, size, nullptr);
    }
    // Keeps the indices of the image outputs in ascending order; outputs of other types cannot be
    // fetched as textures and are left out.
    for (uint32_t k = 0; k < desc.outputCount; ++k) {
      MorvaneOutputDesc output{};
      api_.getOutputDesc(handle_, k, &output);
      if (output.type == static_cast<uint32_t>(mvn::asm_::IOType::Image)) images_.push_back(k);
    }
  }
  ~Session() {
    // The handle was created in the context, so it goes first.
    api_.handleRelease(handle_);
    api_.contextRelease(context_);
  }

  const std::vector<uint32_t>& images() const { return images_; }
  void emptyCache() { api_.memoryFree(context_); }
  // Where a texture's level 0 is written, for a dump.
  struct Dump {
    std::string path;
    // Set by outputCompleted after the write, so it stays false when no texture arrived as well as
    // when the file could not be written.
    bool written = false;
  };
  // Renders the outputs; the textures are fetched and released as a client would, hashed or dumped
  // when asked.
  void render(const std::vector<uint32_t>& outputs, std::map<uint32_t, uint64_t>* hashes = nullptr,
              Dump* dump = nullptr) {
    Fetch fetch{this, hashes, dump};
    // outputCompleted leaves its last parameter unused and finds the request through this pointer.
    // As the pointer is thread-local, the outputs have to complete on the thread that calls start,
    // before start returns; a callback on another thread would see null and fetch nothing.
    current = &fetch;
    api_.pushOutputs(handle_, 0, outputs.data(), static_cast<uint32_t>(outputs.size()), &fetch);
    api_.start(handle_, 0);
    // `fetch` lives on this stack frame, so the pointer must not outlast the call.
    current = nullptr;
  }
  // `input` must be the index of a float input, such as narrowestInput returns. The change shows
  // in the next render().
  void setFloat(uint32_t input, float value) { api_.pushSetInput(handle_, 0, input, 0, &value, nullptr); }

 private:
  struct Fetch {
    Session* session;
    std::map<uint32_t, uint64_t>* hashes;
    Dump* dump;
  };
  static thread_local Fetch* current;

  static void outputCompleted(MorvaneHandle* handle, uint32_t index, void*) {
    Fetch* fetch = current;
    TextureAgnostic texture{};
    // An output that cannot be fetched is skipped without an error: hash then prints no entry for
    // it, and dump finds `written` still false.
    if (!fetch || fetch->session->api_.getOutputs(handle, MORVANE_GET_TEXTURE, index, 1, &texture) != 0) return;
    if (fetch->hashes) {
      // The memory member applies because the context was created for MORVANE_PLATFORM_MEMORY.
      const MorvaneTexture& t = texture.data.memory;
      size_t bytes = 0;
      // Sums the bytes of the whole mip chain, read as one block with no row padding. A side stops
      // at 1 while the other goes on shrinking: level 7 of a 256 x 64 texture is 2 x 1, since 64
      // >> 7 is 0.
      for (int level = 0; level < t.mipCount; ++level)
        bytes += static_cast<size_t>(std::max(1, t.width >> level)) * std::max(1, t.height >> level) *
                 mvn::asm_::bytesPerPixel(t.format);
      // Each byte is XORed in before the multiplication, so the position of a byte matters as well
      // as its value. The product wraps at 64 bits, which is well defined for unsigned integers.
      uint64_t h = 1469598103934665603ull;
      const auto* p = static_cast<const unsigned char*>(t.pixels);
      for (size_t k = 0; k < bytes; ++k) h = (h ^ p[k]) * 1099511628211ull;
      (*fetch->hashes)[index] = h;
    }
    if (fetch->dump) {
      const MorvaneTexture& t = texture.data.memory;
      // Level 0 alone: 1024 x 1024 pixels of 4 bytes are 4194304 bytes. The cast comes first so
      // that the product is formed in size_t rather than int.
      const size_t bytes = static_cast<size_t>(t.width) * t.height * mvn::asm_::bytesPerPixel(t.format);
      std::ofstream out(fetch->dump->path, std::ios::binary);
      out.write(static_cast<const char*>(t.pixels), static_cast<std::streamsize>(bytes));
      fetch->dump->written = static_cast<bool>(out);
    }
    // Comes last, because both the hash and the dump read the texture's pixels.
    fetch->session->api_.textureRelease(fetch->session->context_, &texture);
  }

  const EngineApi& api_;
  MorvaneContext* context_ = nullptr;
  MorvaneHandle* handle_ = nullptr;
  std::vector<uint32_t> images_;
};
// Starts as null in every thread, which makes outputCompleted return at once outside a render()
// call.
thread_local Session::Fetch* Session::current = nullptr;

// The float input feeding the fewest nodes among those that reach exactly one image output, and it.
std::pair<uint32_t, uint32_t> narrowestInput(const std::string& bytes) {
  mvn::asm_::Binary binary;
  std::string error;
  if (!mvn::asm_::decodeBinary(bytes.data(), bytes.size(), binary, error)) throw std::runtime_error(error);
  // UINT32_MAX marks that no input has qualified yet.
  std::pair<uint32_t, uint32_t> best{UINT32_MAX, 0};
  size_t fewest = SIZE_MAX;
  for (uint32_t input = 0; input < binary.inputs.size(); ++input) {
    if (binary.inputs[input].type != mvn::asm_::IOType::Float || binary.inputs[input].identifier[0] == '$') continue;
    // touched[n] says whether node n depends on the input, directly or through its images. If node
    // 0 reads the input, node 1 reads node 0 and node 2 reads neither, the flags are 1, 1, 0 and
    // the count is 2.
    std::vector<uint8_t> touched(binary.nodes.size(), 0);
    size_t count = 0;
    for (size_t n = 0; n < binary.nodes.size(); ++n) {
      bool hit = false;
      for (const auto& param : binary.nodes[n].params)
        hit = hit || (param.kind == mvn::asm_::BinaryParam::Kind::Input && param.input == input);
      // One pass is enough when nodes are stored after the nodes they read, as the flags of
      // earlier nodes are final by then. The test `source < n` also keeps an index outside the
      // list from being looked up.
      for (uint32_t source : binary.nodes[n].imageInputs) hit = hit || (source < n && touched[source]);
      touched[n] = hit;
      count += hit;
    }
    std::vector<uint32_t> outputs;
    for (uint32_t o = 0; o < binary.outputs.size(); ++o)
      if (binary.outputs[o].type == mvn::asm_::IOType::Image && touched[binary.outputs[o].node]) outputs.push_back(o);
    // With inputs that touch 5 nodes and one output, 3 nodes and two outputs, and 4 nodes and one
    // output, the third wins. On a tie the earlier input stays. An input that reaches no image
    // output is dropped by the size test.
    if (outputs.size() == 1 && count < fewest) fewest = count, best = {input, outputs[0]};
  }
  if (best.first == UINT32_MAX) throw std::runtime_error("no float input feeds a single output");
  return best;
}

// A binary with one output: the noise node of the reference kernels, as 32-bit float luminance.
std::string noiseBinary(const std::string& noise, int log2) {
  using mvn::asm_::IOType;
  using mvn::asm_::Value;
  mvn::asm_::Binary b;
  // Must stay the first input, since output.sizeInput below refers to it by index 0.
  b.inputs.push_back({10, "$outputsize", IOType::Int2, Value::ints(IOType::Int2, log2, log2), 1});
  mvn::asm_::BinaryNode node;
  // Any name other than "fractal" selects the cellular noise.
  node.op = static_cast<uint32_t>(mvn::asm_::findOp(noise == "fractal" ? "fractal" : "cellular"));
  // The scale is the image side divided by the period: at log2 = 11 it is 2048 / 256 = 8 for
  // fractal and 2048 / 64 = 32 for cellular. The division is integral, so log2 has to be at least
  // 8 or 6 respectively for a scale of 1 or more.
  const std::map<std::string, Value> set =
      noise == "fractal"
          ? std::map<std::string, Value>{{"scale", Value::ints(IOType::Int, (1 << log2) / 256)},
                                         {"octaves", Value::ints(IOType::Int, 8)}}
          : std::map<std::string, Value>{{"scale", Value::ints(IOType::Int, (1 << log2) / 64)}};
  // Parameters carry no names in the binary, so they are pushed in the order of the operator
  // table, with its default for each one not set above.
  for (const auto& spec : mvn::asm_::opTable()[node.op].params) {
    mvn::asm_::BinaryParam param;
    auto it = set.find(spec.name);
    param.constant = it != set.end() ? it->second : spec.defaultValue;
    node.params.push_back(param);
  }
  b.nodes.push_back(node);
  mvn::asm_::BinaryOutput output;
  output.uid = 100;
  output.identifier = noise;
  output.format = 0x4C;  // L, 32-bit float
  output.mipmaps = 1;
  output.sizeInput = 0;
  b.outputs.push_back(output);
  return mvn::asm_::encodeBinary(b);
}

int dump(const EngineApi& api, const std::string& noise, int log2, const std::string& out) {
  Session session(api, noiseBinary(noise, log2), log2, 1);
  Session::Dump dumped{out};
  session.render(session.images(), nullptr, &dumped);
  if (!dumped.written) throw std::runtime_error("no texture to dump");
  std::printf("written=%s\n", out.c_str());
  return 0;
}

int link(const std::string& archive, const std::string& out) {
  enginetest::ExampleBinary example;
  std::string error;
  if (!enginetest::linkExample(archive, example, error)) throw std::runtime_error(error);
  // The temporary stream is destroyed at the end of this statement, so the file is closed before
  // the count is printed.
  std::ofstream(out, std::ios::binary) << example.binary;
  std::printf("outputs=%zu\n", example.outputNames.size());
  return 0;
}

int hash(const EngineApi& api, const std::string& binary, int log2, int threads) {
  Session session(api, binary, log2, threads);
  std::map<uint32_t, uint64_t> hashes;
  session.render(session.images(), &hashes);
  // The map iterates by output index, so the lines of two libraries can be compared directly
  // whatever order the outputs completed in.
  for (const auto& [index, h] : hashes) std::printf("%u=%016llx ", index, static_cast<unsigned long long>(h));
  std::printf("\n");
  return 0;
}

int render(const EngineApi& api, const std::string& binary, int log2, int threads, int runs, bool change) {
  Session session(api, binary, log2, threads);
  std::vector<uint32_t> outputs = session.images();
  uint32_t input = 0;
  // As a client would after an edit, asks again only for the one output that the changed input
  // reaches.
  if (change) {
    const auto [narrow, output] = narrowestInput(binary);
    input = narrow;
    outputs = {output};
  }
  session.render(session.images());  // warm-up: threads started, buffers touched
  std::vector<double> times;
  // Read after the warm-up, but it spans the whole loop: faults caused by emptying the cache or
  // setting the input count too, although their time does not.
  const long faultsBefore = minorFaults();
  for (int run = 0; run < runs; ++run) {
    // Values alternate between 0.25 and 0.75, so each run differs from the one before it. This
    // step stands before the clock starts to keep it out of the times.
    if (change) session.setFloat(input, 0.25f + 0.5f * static_cast<float>(run % 2));
    else session.emptyCache();
    const auto start = Clock::now();
    session.render(outputs);
    times.push_back(milliseconds(Clock::now() - start));
  }
  std::printf("ms=%.2f best_ms=%.2f faults=%ld outputs=%zu\n", median(times),
              *std::min_element(times.begin(), times.end()), (minorFaults() - faultsBefore) / std::max(runs, 1),
              outputs.size());
  return 0;
}

// Counts the runs that delivered outputs and when each delivered its latest one.
class Deliveries : public MorvaneAir::RenderCallbacks {
 public:
  void outputComputed(MorvaneAir::UInt run, std::size_t, const MorvaneAir::GraphInstance*,
                      MorvaneAir::OutputInstance*) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Overwrites the time of an earlier output of the same run, so a run with three outputs is one
    // entry holding its latest delivery. That makes the map's size the number of runs.
    last_[run] = Clock::now();
  }
  size_t runs() {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_.size();
  }
  Clock::time_point lastOf(MorvaneAir::UInt run) {
    std::lock_guard<std::mutex> lock(mutex_);
    // find, unlike operator[], adds no entry for an unknown run, which would raise the count that
    // runs() returns. Such a run gives a default time_point.
    auto it = last_.find(run);
    return it == last_.end() ? Clock::time_point{} : it->second;
  }

 private:
  std::mutex mutex_;
  std::map<MorvaneAir::UInt, Clock::time_point> last_;
};

// Takes and drops every waiting result, so that they do not pile up in the graph from run to run.
void drain(MorvaneAir::GraphInstance& graph) {
  for (const auto& output : graph.getOutputs())
    while (output->grabResult()) {
    }
}

int drag(void* library, const std::string& archive, int log2, int threads) {
  using namespace MorvaneAir;
  const std::string bytes = readFile(archive);
  PackageDesc* package = newObject<PackageDesc>(bytes.data(), bytes.size(), OutputOptions());
  if (package->getGraphs().empty()) throw std::runtime_error("cannot load " + archive);
  double oneRender = 0, latency = 0;
  size_t delivered = 0;
  long faultsPerFrame = 0;
  {
    // The instances are built from the package, so this block ends before deleteObject. Within it,
    // the renderer is declared last and thus destroyed first, while the graph and the callbacks it
    // points to still exist.
    GraphInstances instances;
    createGraphInstances(instances, *package);
    GraphInstance& graph = *instances[0];
    InputInstanceNumerical<float>* slider = nullptr;
    for (const auto& input : graph.getInputs()) {
      if (input->mDesc.mIdentifier == "$outputsize")
        static_cast<InputInstanceNumerical<Math::Vector2<int>>&>(*input).setValue({log2, log2});
      // Takes the first float input that belongs to the material itself and affects at least one
      // output; an edit of any other would leave nothing to render.
      if (!slider && input->mDesc.mType == MorvaneIOType_Float && !input->mIsSystemInput &&
          !input->mDesc.mAffectedOutputUids.empty())
        slider = static_cast<InputInstanceNumerical<float>*>(input.get());
    }
    if (!slider) throw std::runtime_error("no float input");
    RenderOptions options;
    options.mMemoryBudget = 2048ull << 20;
    options.mCpuCount = static_cast<std::uint64_t>(threads);
    options.mMaxNodeSize = 13;
    Deliveries deliveries;
    Renderer renderer(options, library);
    renderer.setRenderCallbacks(&deliveries);
    renderer.push(graph);
    renderer.run(0, 0);
    drain(graph);
    // Renders after one edit each: the first three warm up (the cache holds two results per node, the
    // third frame reuses the first's blocks); the next three give the time of one render and the page
    // faults of a frame.
    constexpr int WarmUp = 3, Measured = 3;
    long faults = 0;
    std::vector<double> times;
    for (int k = 0; k < WarmUp + Measured; ++k) {
      slider->setValue(slider->getValue() + 0.01f);
      renderer.push(graph);
      const long faultsBefore = minorFaults();
      const auto start = Clock::now();
      renderer.run(0, 0);
      // Timing ends when run returns, before drain, so releasing the results is not counted.
      if (k >= WarmUp) {
        times.push_back(milliseconds(Clock::now() - start));
        faults += minorFaults() - faultsBefore;
      }
      drain(graph);
    }
    oneRender = median(times);
    faultsPerFrame = faults / Measured;
    // The renders above have already been recorded; subtracting them leaves the runs of the drag
    // alone.
    const size_t before = deliveries.runs();
    const float start = slider->getValue();
    const auto period = std::chrono::microseconds(1000000 / 60);
    Clock::time_point next = Clock::now(), lastEdit;
    UInt last = 0;
    for (int edit = 1; edit <= 120; ++edit) {
      // Deadlines are absolute and 16666 microseconds apart, so a slow edit does not delay the
      // schedule. If one takes 40 ms, the edits whose deadlines have passed follow without a pause
      // until the loop catches up.
      std::this_thread::sleep_until(next);
      next += period;
      // A sawtooth around the starting value: edit 59 adds 0.118, edit 60 is back at the start and
      // edit 61 adds 0.002 again. The offset never grows beyond 0.118.
      slider->setValue(start + 0.002f * static_cast<float>(edit % 60));
      renderer.push(graph);
      lastEdit = Clock::now();
      last = renderer.run(15, 0);
      drain(graph);
    }
    while (renderer.isPending(last)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    drain(graph);
    // Measured from the last edit's push to the latest output of the run it started, so it
    // includes any wait behind runs begun earlier.
    latency = milliseconds(deliveries.lastOf(last) - lastEdit);
    // Less than 120 when some edits' runs delivered no output.
    delivered = deliveries.runs() - before;
  }
  deleteObject(package);
  std::printf("one_render_ms=%.1f delivered=%zu last_result_ms=%.1f faults_per_frame=%ld peak_rss_mib=%ld\n",
              oneRender, delivered, latency, faultsPerFrame, peakResidentKiB() / 1024);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> a(argv + 1, argv + argc);
    // Needs no engine library, so it is handled before one is opened.
    if (a.size() == 3 && a[0] == "link") return link(a[1], a[2]);
    if (a.size() >= 5) {
      void* library = openLibrary(a[1]);
      const int log2 = std::stoi(a[3]);
      const EngineApi api(library);
      // Has to precede the parsing of the thread count, because for a dump a[4] is the output
      // path.
      if (a[0] == "dump") return dump(api, a[2], log2, a[4]);
      const int threads = std::stoi(a[4]);
      // Passes the archive's path, as drag reads the file itself and drives the library through
      // the framework instead of `api`.
      if (a[0] == "drag") return drag(library, a[2], log2, threads);
      const std::string binary = readFile(a[2]);
      if (a[0] == "hash") return hash(api, binary, log2, threads);
      // Five runs unless a count is given.
      const int runs = a.size() > 5 ? std::stoi(a[5]) : 5;
      if (a[0] == "render") return render(api, binary, log2, threads, runs, false);
      if (a[0] == "rerender") return render(api, binary, log2, threads, runs, true);
    }
    std::fprintf(stderr, "usage: see the comment at the top of engine_drive.cpp\n");
    return 2;
  } catch (const std::exception& e) {
    // Failures end with status 1, including numbers that std::stoi rejects; a wrong command line
    // ends with 2.
    std::fprintf(stderr, "engine_drive: %s\n", e.what());
    return 1;
  }
}
