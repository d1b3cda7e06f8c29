/*
 * Turns one graph of a source into two results built side by side: a description for people and
 * tools, and an assembly of inputs, nodes and outputs. compileGraph drives the steps through a
 * GraphScope, which must hold the groups before inputs are read, and the inputs before nodes,
 * outputs and presets. An assembly-only source brings its own uids and skips metadata, groups and
 * system inputs. Reading outputs also records, on the inputs in the scope, which outputs each one
 * alters, so the inputs are copied into the results only afterwards.
 */
#include <algorithm>

#include "graph_parts.h"
#include "mvnar/system_inputs.h"
#include "mvnar/value_reader.h"
#include "mvnar/value_text.h"

namespace mvn::mvnar {

namespace {

std::string readPhysicalSize(const SourceNode& source) {
  auto parts = source.elements();
  if (parts.size() < 2 || parts.size() > 3) source.fail("expected an array of 2 or 3 numbers");
  std::string text;
  for (const SourceNode& part : parts) {
    double v = part.number();
    // Written as a negated comparison so that NaN is refused too; v < 0 would let it through.
    if (!(v >= 0)) part.fail("a physical size cannot be negative");
    text += (text.empty() ? "" : ",") + formatFloat(static_cast<float>(v));
  }
  return text;
}

void readMetadata(const SourceNode& source, GraphDescription& graph) {
  // A graph without a label shows its url, which the caller must have set already.
  graph.label = source.stringOr("label", graph.packageUrl);
  graph.description = source.stringOr("description", "");
  graph.category = source.stringOr("category", "");
  graph.keywords = source.stringOr("keywords", "");
  graph.author = source.stringOr("author", "");
  graph.authorUrl = source.stringOr("authorurl", "");
  graph.userTag = source.stringOr("usertag", "");
  if (auto size = source.find("physicalSize")) graph.physicalSize = readPhysicalSize(*size);
}

void addSystemInputs(GraphScope& scope, const SourceNode& source) {
  for (InputDescription in : graphSystemInputs()) {
    if (in.identifier == OutputSizeInput) {
      if (auto size = source.find("outputsize")) {
        // The source's size replaces the built-in default. The values are exponents: [10, 9] means
        // 1024 by 512 pixels, and 13 means 8192.
        in.defaultValue = readValue(*size, asm_::IOType::Int2);
        for (int k = 0; k < 2; ++k)
          if (in.defaultValue.i[k] < 0 || in.defaultValue.i[k] > 13)
            size->fail("output size is log2 of the pixels, within 0..13");
      }
    }
    // This is the same key that GraphScope::assignUid builds for the kind "input", so system and
    // declared inputs follow one scheme.
    in.uid = scope.package.uids.derive(scope.url + "\x1finput\x1f" + in.identifier);
    scope.addInput(std::move(in));
  }
}

// Collected in any order and sorted once by sortAlteredOutputs: inserting in order would cost n^2 for an
// input, such as "$outputsize", that alters n outputs.
void addAlteredOutput(InputDescription& input, uint32_t outputUid) { input.alterOutputs.push_back(outputUid); }

asm_::GraphInput assemblyInput(const InputDescription& in) {
  return {in.uid, in.identifier, in.type, in.defaultValue};
}

}  // namespace

// Duplicates do occur: an output is added twice to the output size input when its node depends on
// that input and its size is relative as well. The uids 7, 3, 7 become 3, 7.
void sortAlteredOutputs(InputDescription& input) {
  auto& uids = input.alterOutputs;
  std::sort(uids.begin(), uids.end());
  uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
}

CompiledGraph compileGraph(PackageScope& package, const SourceNode& source) {
  bool assemblyOnly = package.assemblyOnly;
  if (assemblyOnly)
    source.allowKeys({"url", "inputs", "nodes", "outputs"});
  else
    source.allowKeys({"url", "label", "description", "category", "keywords", "author", "authorurl", "usertag",
                      "icon", "physicalSize", "outputsize", "groups", "inputs", "nodes", "outputs", "presets"});
  SourceNode url = source.member("url");
  GraphScope scope(package, url.string());
  if (scope.url.empty()) url.fail("a graph needs a non-empty url");

  CompiledGraph compiled;
  GraphDescription& graph = compiled.description;
  graph.packageUrl = scope.url;
  if (!assemblyOnly) {
    readMetadata(source, graph);
    // Groups come before inputs because readInput refuses a group that the scope does not hold.
    if (auto groups = source.find("groups"))
      for (const auto& [identifier, label] : groups->members()) {
        checkIdentifier(*groups, identifier, false);
        scope.addGroup(identifier, label.string());
      }
    graph.groups = scope.groups;
    addSystemInputs(scope, source);
  }
  if (auto inputs = source.find("inputs"))
    for (const auto& [identifier, input] : inputs->members()) {
      checkIdentifier(*inputs, identifier, assemblyOnly);
      // findInput also searches the package's global inputs, so reusing the identifier of one of
      // those counts as a duplicate too.
      if (scope.findInput(identifier)) inputs->failKey(identifier, "duplicate identifier '" + identifier + "'");
      scope.addInput(readInput(scope, identifier, input));
    }

  // Runs once all inputs are in the scope, and before the outputs, which refer to nodes by their
  // index in this result.
  CompiledNodes nodes = compileNodes(scope, source.member("nodes"));

  SourceNode outputs = source.member("outputs");
  for (const auto& [identifier, output] : outputs.members()) {
    checkIdentifier(outputs, identifier, false);
    CompiledOutput out = readOutput(scope, identifier, output, nodes);
    // The set includes inputs that reach the node through upstream nodes. The input found may be a
    // package global, which then gathers outputs from several graphs.
    for (uint32_t inputUid : nodes.inputUids[out.assembly.node])
      if (InputDescription* in = scope.findInputByUid(inputUid)) addAlteredOutput(*in, out.description.uid);
    // A relative image size makes the output depend on the output size input even when no node
    // reads it.
    if (out.description.type == asm_::IOType::Image && out.description.relativeSize)
      if (InputDescription* size = scope.findInput(OutputSizeInput)) addAlteredOutput(*size, out.description.uid);
    // Both lists are filled in the same pass, so an output has the same position in the
    // description and the assembly.
    graph.outputs.push_back(out.description);
    compiled.assembly.outputs.push_back(out.assembly);
  }
  if (graph.outputs.empty()) outputs.fail("a graph needs at least one output");

  if (auto presets = source.find("presets"))
    for (const SourceNode& preset : presets->elements()) graph.presets.push_back(readPreset(scope, preset));

  // Files last, so that a source's other faults are found without them.
  if (!assemblyOnly)
    if (auto icon = source.find("icon")) graph.icon = package.icons.add(*icon);
  // Must follow the output loop and precede the copy below, or the description would hold unsorted
  // or incomplete lists.
  for (InputDescription& in : scope.inputs) sortAlteredOutputs(in);
  graph.inputs = scope.inputs;
  compiled.assembly.packageUrl = scope.url;
  // In the assembly, the package's global inputs come before the graph's own.
  for (const InputDescription& in : package.globals) compiled.assembly.inputs.push_back(assemblyInput(in));
  for (const InputDescription& in : scope.inputs) compiled.assembly.inputs.push_back(assemblyInput(in));
  compiled.assembly.nodes = std::move(nodes.nodes);
  return compiled;
}

}  // namespace mvn::mvnar
