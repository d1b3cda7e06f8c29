#include "mvnar/render_command.h"

#include "mvnar/engine_library.h"
#include "mvnar/file_io.h"
#include "mvnar/input_assignment.h"
#include "mvnar/render_arguments.h"
#include "mvnar/result_image_writer.h"

#include "morvane/framework/package.h"
#include "morvane/framework/rendercallbacks.h"
#include "morvane/framework/renderer.h"
#include "morvane/framework/renderresult.h"

#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

namespace mvn::mvnar {

namespace {

using namespace MorvaneAir;

struct PackageDeleter {
  void operator()(PackageDesc* package) const { deleteObject(package); }
};

std::string text(const MorvaneAir::string& value) { return std::string(value.c_str(), value.size()); }

// The last part of a graph's url, as a file-name part.
std::string graphName(const GraphDesc& graph) {
  std::string url = text(graph.mPackageUrl);
  const auto slash = url.find_last_of('/');
  std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') c = '_';
  return name.empty() ? "graph" : name;
}

// Reports each computed output on standard error (called on the render thread).
class ProgressCallbacks : public RenderCallbacks {
public:
  ProgressCallbacks(std::ostream& err, std::size_t total) : mErr(err), mTotal(total) {}
  void outputComputed(UInt, std::size_t, const GraphInstance* graph, OutputInstance* output) override {
    std::lock_guard<std::mutex> lock(mMutex);
    mErr << "mvnar: rendered " << graphName(graph->mDesc) << '/' << text(output->mDesc.mIdentifier) << " ("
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
  auto values = request.values;
  if (request.sizeLog2)
    values.emplace_back("$outputsize", std::to_string(request.sizeLog2->first) + "," + std::to_string(request.sizeLog2->second));
  for (const auto& [identifier, value] : values) {
    bool found = false;
    for (GraphInstance* instance : instances) {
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
      output->mEnabled = wanted.empty() || wanted.count(identifier) != 0;
      if (output->mEnabled) seen.insert(identifier);
    }
  for (const std::string& identifier : wanted)
    if (seen.count(identifier) == 0) {
      error = "no output " + identifier + " in the graphs rendered";
      return false;
    }
  return true;
}

// Writes every enabled output's result: images as files, values on standard output.
bool writeResults(const std::vector<GraphInstance*>& instances, const std::string& directory, std::ostream& out,
                  std::string& error) {
  for (GraphInstance* instance : instances)
    for (const auto& output : instance->getOutputs()) {
      if (!output->mEnabled) continue;
      UniquePtr<RenderResultBase> newest;
      while (UniquePtr<RenderResultBase> result = output->grabResult()) newest = std::move(result);
      const std::string name = graphName(instance->mDesc) + "_" + text(output->mDesc.mIdentifier);
      if (!newest) {
        error = "the engine delivered no result for " + name;
        return false;
      }
      if (newest->mType == MorvaneIOType_Image) {
        const auto& image = static_cast<const RenderResultImage&>(*newest);
        std::string written;
        if (!writeResultImage(castToConcrete(image.getTexture()), directory + "/" + name, written, error)) return false;
        out << written << '\n';
      } else {
        out << name << " = " << text(static_cast<const RenderResultNumericalBase&>(*newest).valueToText()) << '\n';
      }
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
  if (!readFile(request.archive, bytes, error)) {
    err << "mvnar: " << request.archive << ": " << error << '\n';
    return 1;
  }
  std::unique_ptr<PackageDesc, PackageDeleter> package(newObject<PackageDesc>(bytes.data(), bytes.size(), OutputOptions()));
  if (package->getGraphs().empty()) {
    err << "mvnar: " << request.archive << ": not a readable archive\n";
    return 1;
  }
  std::vector<std::size_t> selected;
  GraphInstances allInstances;
  createGraphInstances(allInstances, *package);
  std::vector<GraphInstance*> instances;
  if (selectGraphs(*package, request, selected, error)) {
    for (std::size_t index : selected) instances.push_back(allInstances[index].get());
    if (!configure(instances, request, error)) selected.clear();
  }
  if (selected.empty()) {
    err << "mvnar: " << request.archive << ": " << error << '\n';
    return 1;
  }
  std::error_code failure;
  std::filesystem::create_directories(request.outputDirectory, failure);
  if (failure) {
    err << "mvnar: cannot create " << request.outputDirectory << ": " << failure.message() << '\n';
    return 1;
  }
  EngineLibrary engine;
  if (engine.handle() == nullptr) {
    err << "mvnar: " << engine.error() << '\n';
    return 1;
  }

  std::size_t total = 0;
  for (GraphInstance* instance : instances)
    for (const auto& output : instance->getOutputs()) total += output->mEnabled ? 1 : 0;
  ProgressCallbacks progress(err, total);
  RenderOptions options;
  options.mMemoryBudget = 1ull << 30;
  options.mCpuCount = std::max(1u, std::thread::hardware_concurrency());
  options.mMaxNodeSize = 13;
  Renderer renderer(options, engine.handle());
  renderer.setRenderCallbacks(&progress);
  for (GraphInstance* instance : instances) renderer.push(*instance);
  renderer.run(0, 0);
  if (!writeResults(instances, request.outputDirectory, out, error)) {
    err << "mvnar: " << error << '\n';
    return 1;
  }
  return 0;
}

}  // namespace mvn::mvnar
