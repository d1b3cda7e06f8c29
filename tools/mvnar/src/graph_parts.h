// The steps of compiling one graph of a source; compileGraph runs them in order.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "graph_scope.h"
#include "mvn/asm/assembly.h"
#include "mvn/asm/optable.h"

namespace mvn::mvnar {

struct CompiledNodes {
  std::vector<asm_::Node> nodes;                 // topological order
  std::map<std::string, uint32_t> indexByName;   // source name -> index in `nodes`
  std::vector<asm_::ResultKind> results;         // per node
  std::vector<std::set<uint32_t>> inputUids;     // per node: uids of the inputs it depends on, upstream included
};

struct CompiledOutput {
  OutputDescription description;
  asm_::GraphOutput assembly;
};

struct CompiledGraph {
  GraphDescription description;
  asm_::Graph assembly;
};

// Usage names from a string or an array of strings; fails on a name that is not a channel usage.
std::vector<std::string> readChannels(const SourceNode& source);
InputDescription readInput(GraphScope& scope, const std::string& identifier, const SourceNode& source);
CompiledNodes compileNodes(GraphScope& scope, const SourceNode& nodes);
CompiledOutput readOutput(GraphScope& scope, const std::string& identifier, const SourceNode& source,
                          const CompiledNodes& nodes);
PresetDescription readPreset(GraphScope& scope, const SourceNode& source);
// The graph's own inputs come out with their altered outputs sorted; the package's global inputs
// collect theirs over every graph and need sortAlteredOutputs once all are compiled.
CompiledGraph compileGraph(PackageScope& package, const SourceNode& source);
void sortAlteredOutputs(InputDescription& input);

}  // namespace mvn::mvnar
