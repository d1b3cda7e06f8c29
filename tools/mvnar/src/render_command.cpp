/*
 * Implements the render command. It reads the archive twice, once as an engine package and once as
 * an assembly, whose sizes and nodes feed the memory estimate. The chosen graph instances are
 * configured, their enabled outputs planned and checked against the budget, and only then is the
 * engine loaded and run. The results are all encoded before the first is written. PlannedOutput
 * links these stages: it ties an engine output to its file name, by pointers into the instances
 * runRender owns.
 */
#include "mvnar/render_command.h"

#include "mvn/asm/assembly.h"
#include "mvn/asm/container.h"
#include "mvnar/available_cpus.h"
#include "mvnar/engine_library.h"
#include "mvnar/file_io.h"
#include "mvnar/input_assignment.h"
#include "mvnar/output_file_names.h"
#include "mvnar/render_arguments.h"
#include "mvnar/render_memory.h"
#include "mvnar/result_image_writer.h"

#include "morvane/framework/package.h"
#include "morvane/framework/rendercallbacks.h"
#include "morvane/framework/renderer.h"
#include "morvane/framework/renderresult.h"

#include <filesystem>
#include <mutex>
#include <set>

namespace mvn::mvnar {

namespace {

using namespace MorvaneAir;

// Objects made with newObject must be released with deleteObject, so the default deleter of
// unique_ptr would not do.
struct PackageDeleter {
  void operator()(PackageDesc* package) const { deleteObject(package); }
};

// Passes the length along, so the copy does not stop at an embedded null character.
std::string text(const MorvaneAir::string& value) { return std::string(value.c_str(), value.size()); }

// Reports each computed output on standard error (called on the render thread).
class ProgressCallbacks : public RenderCallbacks {
public:
  // `err` is kept by reference and must outlive the callbacks; `total` is the number of planned
  // outputs.
  ProgressCallbacks(std::ostream& err, std::size_t total) : mErr(err), mTotal(total) {}
  void outputComputed(UInt, std::size_t, const GraphInstance* graph, OutputInstance* output) override {
    // Guards both the counter and the stream, so that lines from concurrent calls do not mix.
    std::lock_guard<std::mutex> lock(mMutex);
    mErr << "mvnar: rendered " << urlTail(text(graph->mDesc.mPackageUrl)) << '/' << text(output->mDesc.mIdentifier) << " ("
         << ++mDone << '/' << mTotal << ")\n";
  }

private:
  std::mutex mMutex;
  std::ostream& mErr;
  const std::size_t mTotal;
  std::size_t mDone = 0;
};

// The graphs the request names: one by index or url, or all of them.
bool selectGraphs(const PackageDesc& package, const RenderRequest& request, std::vector<std::size_t>& selected,
                  std::string& error) {
  const auto& graphs = package.getGraphs();
  if (!request.graph) {
    for (std::size_t i = 0; i < graphs.size(); ++i) selected.push_back(i);
    return true;
  }
  const std::string& wanted = *request.graph;
  for (std::size_t i = 0; i < graphs.size(); ++i)
    if (wanted == std::to_string(i) || wanted == text(graphs[i].mPackageUrl)) {
      selected.push_back(i);
      return true;
    }
  error = "no graph " + wanted + " in the archive; its graphs are:";
  for (std::size_t i = 0; i < graphs.size(); ++i) error += "\n  " + std::to_string(i) + "  " + text(graphs[i].mPackageUrl);
  return false;
}

bool hasInput(const GraphInstance& instance, const std::string& identifier) {
  // Compares identifiers exactly; configure uses the answer to skip graphs that lack an input.
  for (const auto& input : instance.getInputs())
    if (input->mDesc.mIdentifier == identifier.c_str()) return true;
  return false;
}

// Applies the preset, the values, the size and the output selection to every selected instance.
bool configure(const std::vector<GraphInstance*>& instances, const RenderRequest& request, std::string& error) {
  if (request.preset) {
    bool found = false;
    for (GraphInstance* instance : instances)
      for (const Preset& preset : instance->mDesc.mPresets)
        if (text(preset.mLabel) == *request.preset) found = preset.apply(*instance, Preset::Apply_Reset) || found;
    if (!found) {
      error = "no preset \"" + *request.preset + "\" in the graphs rendered";
      return false;
    }
  }
  // Values come after the preset, so that --set overrides what the preset chose.
  auto values = request.values;
  if (request.sizeLog2)
    values.emplace_back("$outputsize", std::to_string(request.sizeLog2->first) + "," + std::to_string(request.sizeLog2->second));
  for (const auto& [identifier, value] : values) {
    bool found = false;
    for (GraphInstance* instance : instances) {
      // A graph without the input is passed over; it is an error only if no selected graph has it.
      if (!hasInput(*instance, identifier)) continue;
      found = true;
      if (!assignInput(*instance, identifier, value, error)) return false;
    }
    if (!found) {
      error = "no input " + identifier + " in the graphs rendered";
      return false;
    }
  }
  const std::set<std::string> wanted(request.outputs.begin(), request.outputs.end());
  std::set<std::string> seen;
  for (GraphInstance* instance : instances)
    for (const auto& output : instance->getOutputs()) {
      const std::string identifier = text(output->mDesc.mIdentifier);
      // Written for each output, on or off, so the selection does not depend on the state the
      // instance started with. No --output means all of them.
      output->mEnabled = wanted.empty() || wanted.count(identifier) != 0;
      if (output->mEnabled) seen.insert(identifier);
    }
  // Catches names that matched nothing; the set makes a repeated --output harmless.
  for (const std::string& identifier : wanted)
    if (seen.count(identifier) == 0) {
      error = "no output " + identifier + " in the graphs rendered";
      return false;
    }
  return true;
}

// One enabled output of a graph instance, with the file-name stem its result gets.
struct PlannedOutput {
  // Not owned, and valid only while the instances created in runRender live.
  GraphInstance* instance;
  OutputInstance* output;
  std::string stem;
};

std::vector<PlannedOutput> planOutputs(const std::vector<GraphInstance*>& instances) {
  std::vector<PlannedOutput> planned;
  std::vector<std::string> stems;
  for (GraphInstance* instance : instances)
    for (const auto& output : instance->getOutputs())
      if (output->mEnabled) {
        planned.push_back({instance, output.get(), ""});
        stems.push_back(outputFileStem(text(instance->mDesc.mPackageUrl), text(output->mDesc.mIdentifier)));
      }
  // Made unique over all the graphs together, since their results share one folder; the order is
  // kept, so stem k belongs to planned output k.
  stems = uniqueFileStems(stems);
  for (std::size_t k = 0; k < planned.size(); ++k) planned[k].stem = stems[k];
  return planned;
}

// The "$outputsize" value of an instance: the int2 input of that uid, else the engine's default.
std::pair<int, int> outputSizeValue(const GraphInstance& instance, UInt sizeInputUid) {
  for (const auto& input : instance.getInputs())
    if (input->mDesc.mUid == sizeInputUid)
      if (auto* size = dynamic_cast<const InputInstanceNumerical<Math::Vector2<int>>*>(input.get()))
        return {size->getValue().x, size->getValue().y};
  // In log2, so the default is 256x256.
  return {8, 8};
}

// Refuses, before anything is computed, outputs whose textures and working images cannot fit in the
// memory budget, naming the largest.
bool checkMemory(const std::vector<PlannedOutput>& planned, const asm_::Assembly& assembly, std::string& error) {
  std::vector<OutputMemory> memory;
  std::string largest;
  uint64_t largestBytes = 0;
  for (const PlannedOutput& plan : planned) {
    const std::string url = text(plan.instance->mDesc.mPackageUrl);
    // Finds the planned output in the assembly, by graph url and then by output uid, because the
    // engine's instance does not carry the node data the estimate needs.
    for (const asm_::Graph& graph : assembly.graphs) {
      if (graph.packageUrl != url) continue;
      for (const asm_::GraphOutput& output : graph.outputs) {
        if (output.uid != plan.output->mDesc.mUid) continue;
        // Resolves the size with the value set on this instance, so --size, --set and presets
        // count.
        const auto size = outputSizeLog2(output, outputSizeValue(*plan.instance, output.sizeInputUid));
        memory.push_back(outputMemory(graph, output, size));
        // Used only to name the largest output; the total comes from renderMemory over the whole
        // list.
        const uint64_t bytes = memory.back().textureBytes + memory.back().workingBytes;
        if (bytes > largestBytes) {
          largestBytes = bytes;
          // The sizes are log2, so 11 and 10 print as "2048x1024".
          largest = url + " " + output.identifier + " at " + std::to_string(1 << size.first) + "x" +
                    std::to_string(1 << size.second);
        }
      }
    }
  }
  const uint64_t needed = renderMemory(memory);
  if (needed <= RenderMemoryBudget) return true;
  // Rounds up, so that one byte over 1 MiB reads as 2 MiB and a need just above the budget does
  // not look equal to it.
  auto mebibytes = [](uint64_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MiB"; };
  error = "too large: the outputs need at least " + mebibytes(needed) + " (the largest is " + largest +
          "), more than the memory budget of " + mebibytes(RenderMemoryBudget);
  return false;
}

// The assembly of the archive, for the output size rules the engine applies.
bool readAssembly(const std::string& bytes, asm_::Assembly& assembly, std::string& error) {
  asm_::Archive archive;
  // Decoding is tried only if the archive was read; `error` comes from whichever step failed.
  return asm_::readArchive(bytes.data(), bytes.size(), archive, error) &&
         asm_::decodeAssembly(archive.assembly.data.data(), archive.assembly.data.size(), assembly, error);
}

struct WrittenResult {
  std::string path;   // empty for a value
  std::string bytes;  // the image file, or the value's text
};

// Every enabled output's result: images encoded as files, values as text. Encodes them all before
// any file is written, so a result that cannot be encoded leaves the folder as it was.
bool collectResults(const std::vector<PlannedOutput>& planned, const std::string& directory,
                    std::vector<WrittenResult>& results, std::string& error) {
  for (const PlannedOutput& plan : planned) {
    // Grabs until the output has no more results and keeps the last one, so older results are
    // dropped.
    UniquePtr<RenderResultBase> newest;
    while (UniquePtr<RenderResultBase> result = plan.output->grabResult()) newest = std::move(result);
    if (!newest) {
      error = "the engine delivered no result for " + text(plan.instance->mDesc.mPackageUrl) + " " +
              text(plan.output->mDesc.mIdentifier);
      return false;
    }
    // The type decides which cast below is valid, so it must be tested first.
    if (newest->mType != MorvaneIOType_Image) {
      // The empty path marks a value, which runRender prints instead of writing to a file.
      results.push_back({"", plan.stem + " = " + text(static_cast<const RenderResultNumericalBase&>(*newest).valueToText())});
      continue;
    }
    const auto& image = static_cast<const RenderResultImage&>(*newest);
    EncodedImage encoded;
    if (!encodeResultImage(castToConcrete(image.getTexture()), encoded, error)) return false;
    // The encoder picks the extension, so the full path is known only after encoding.
    results.push_back({directory + "/" + plan.stem + encoded.extension, std::move(encoded.bytes)});
  }
  return true;
}

}  // namespace

int runRender(const Arguments& args, std::ostream& out, std::ostream& err) {
  RenderRequest request;
  std::string error;
  if (!parseRenderArguments(args, request, error)) {
    err << "mvnar: " << error << "\nusage: mvnar render ARCHIVE [--graph N] [--output ID]... [--set IDENTIFIER=VALUE]... "
           "[--preset LABEL] [--size WxH] [-o DIR]\n";
    return 2;
  }
  std::string bytes;
  // The size limit applies before the engine or the decoder sees the bytes.
  if (!readFile(request.archive, bytes, error, MaxArchiveFileBytes)) {
    err << "mvnar: " << error << '\n';
    return 1;
  }
  // Declared before the instances made from it, so it is destroyed after them.
  std::unique_ptr<PackageDesc, PackageDeleter> package(newObject<PackageDesc>(bytes.data(), bytes.size(), OutputOptions()));
  asm_::Assembly assembly;
  // A package without graphs is refused here. Otherwise selectGraphs could succeed with nothing
  // selected, and the empty selection below would be reported without a message.
  if (package->getGraphs().empty() || !readAssembly(bytes, assembly, error)) {
    err << "mvnar: " << request.archive << ": not a readable archive\n";
    return 1;
  }
  std::vector<std::size_t> selected;
  // Owns the instances; `instances` and `planned` only point into it.
  GraphInstances allInstances;
  createGraphInstances(allInstances, *package);
  std::vector<GraphInstance*> instances;
  if (selectGraphs(*package, request, selected, error)) {
    // selectGraphs gives positions in the package's graph list, and the instances are looked up by
    // the same positions.
    for (std::size_t index : selected) instances.push_back(allInstances[index].get());
    // Clearing the selection marks the failure for the test below, which then reports the message
    // already in `error`.
    if (!configure(instances, request, error)) selected.clear();
  }
  const std::vector<PlannedOutput> planned = planOutputs(instances);
  // The order matters: checkMemory runs only on a valid selection, so it cannot overwrite an
  // earlier message.
  if (selected.empty() || !checkMemory(planned, assembly, error)) {
    err << "mvnar: " << request.archive << ": " << error << '\n';
    return 1;
  }
  std::error_code failure;
  // Done before rendering, so that a folder that cannot be created is reported without the wait.
  // An existing folder is not a failure, and the error code keeps the call from throwing for file
  // system errors.
  std::filesystem::create_directories(request.outputDirectory, failure);
  if (failure) {
    err << "mvnar: cannot create " << request.outputDirectory << ": " << failure.message() << '\n';
    return 1;
  }
  // Loaded only once the request is known to be valid. It is declared before the renderer that
  // uses its handle, and so outlives it.
  EngineLibrary engine;
  if (engine.handle() == nullptr) {
    err << "mvnar: " << engine.error() << '\n';
    return 1;
  }

  // The renderer holds a pointer to this, so it too must be declared first.
  ProgressCallbacks progress(err, planned.size());
  RenderOptions options;
  // The same budget checkMemory used, so the estimate and the engine work to one limit.
  options.mMemoryBudget = RenderMemoryBudget;
  options.mCpuCount = availableCpuCount();
  options.mMaxNodeSize = MaxNodeSizeLog2;
  Renderer renderer(options, engine.handle());
  renderer.setRenderCallbacks(&progress);
  // All instances are queued before the single run, which then computes them together.
  for (GraphInstance* instance : instances) renderer.push(*instance);
  renderer.run(0, 0);
  std::vector<WrittenResult> results;
  // Relies on run() having finished: an output with no result by now counts as an error.
  if (!collectResults(planned, request.outputDirectory, results, error)) {
    err << "mvnar: " << error << '\n';
    return 1;
  }
  // Standard output gets one line per result, a value or the path of a file, while progress and
  // errors go to `err`.
  for (const WrittenResult& result : results) {
    if (result.path.empty()) {
      out << result.bytes << '\n';
      continue;
    }
    // The path is printed only after its write succeeded, so each path listed is a file that was
    // written.
    if (!writeFileAtomically(result.path, result.bytes, error)) {
      err << "mvnar: " << error << '\n';
      return 1;
    }
    out << result.path << '\n';
  }
  return 0;
}

}  // namespace mvn::mvnar
