/*
 * Turns an assembly into bytes and back. Encoding writes a header and then each graph without
 * checking it. Decoding is a single forward pass that validates each element as soon as it has
 * been read. Within a graph the order is inputs, nodes, outputs, because nodes are checked against
 * the input types and outputs against the node results. Some lookup state is reset for each graph,
 * while the uid records live for the whole package, so one decoder object serves one decode. Any
 * fault is thrown as DecodeError and becomes error text in decodeAssembly.
 */
#include "mvn/asm/assembly.h"

#include <map>
#include <set>
#include <utility>

#include "bytereader.h"
#include "bytewriter.h"
#include "nodecodec.h"

namespace mvn::asm_ {

namespace {

// Exactly six characters with no terminating zero, so sizeof Magic is the number of bytes written
// and compared.
constexpr char Magic[6] = {'M', 'V', 'N', 'A', 'S', 'M'};

// Smallest encoding of each element, used to bound counts before allocating.
constexpr size_t MinGraphBytes = 4 + 3 * 4;
// 16 bytes: uid, length of an empty identifier, type, and four bytes counted for the default
// value.
constexpr size_t MinInputBytes = 4 + 4 + 4 + 4;
// 37 bytes: nine four-byte fields, with the identifier counted as its length alone, and the
// one-byte size mode. With 74 bytes left a count of 2 passes and 3 is rejected.
constexpr size_t MinOutputBytes = 4 + 4 + 4 + 4 + 4 + 1 + 4 + 4 + 4 + 4;

// The field order is the format: readGraph, readInput and readOutput must read the same fields in
// the same sequence, and a changed layout also changes the minimum sizes above.
void writeGraph(ByteWriter& out, const Graph& graph) {
  out.str(graph.packageUrl);
  out.count(graph.inputs.size());
  for (const GraphInput& input : graph.inputs) {
    out.u32(input.uid);
    out.str(input.identifier);
    out.u32(static_cast<uint32_t>(input.type));
    writeValue(out, input.defaultValue);
  }
  out.count(graph.nodes.size());
  // The member pointer selects what a bound parameter stores as its source. Here that is the
  // input's uid; the engine binary uses the same codec with an input index.
  for (const Node& node : graph.nodes) writeNode(out, node, &ParamSource::inputUid);
  out.count(graph.outputs.size());
  for (const GraphOutput& output : graph.outputs) {
    out.u32(output.uid);
    out.str(output.identifier);
    out.u32(static_cast<uint32_t>(output.type));
    out.u32(output.format);
    out.u32(output.mipmaps);
    out.u8(output.relativeSize ? 1 : 0);
    out.i32(output.widthLog2);
    out.i32(output.heightLog2);
    out.u32(output.node);
    out.u32(output.sizeInputUid);
  }
}

// Reads one assembly and checks every element as it is read.
class AssemblyDecoder {
 public:
  AssemblyDecoder(const void* data, size_t size) : in_(data, size) {}

  Assembly decode() {
    in_.expect(Magic, sizeof Magic, "an assembly");
    in_.expectVersion(AssemblyVersion, "assembly");
    Assembly assembly;
    assembly.packageUid = in_.u32();
    const uint32_t graphs = in_.count(MinGraphBytes, "graph");
    assembly.graphs.reserve(graphs);
    for (uint32_t g = 0; g < graphs; ++g)
      assembly.graphs.push_back(within("graph " + std::to_string(g) + ": ", [&] { return readGraph(); }));
    // A valid assembly is consumed to its last byte, so appended data or a graph count that is too
    // low is an error.
    if (in_.remaining() != 0) throw DecodeError(std::to_string(in_.remaining()) + " bytes follow the last graph");
    return assembly;
  }

 private:
  Graph readGraph() {
    Graph graph;
    graph.packageUrl = in_.str();
    // Nodes and size inputs may only refer to inputs of their own graph, so the types of the
    // previous graph must go. packageInputs_ and outputUids_ are kept on purpose, since their
    // rules span graphs.
    inputTypes_.clear();

    std::set<std::string> identifiers;
    const uint32_t inputs = in_.count(MinInputBytes, "input");
    graph.inputs.reserve(inputs);
    for (uint32_t k = 0; k < inputs; ++k) {
      within("input " + std::to_string(k) + ": ", [&] {
        GraphInput input = readInput();
        if (!identifiers.insert(input.identifier).second)
          throw DecodeError("identifier \"" + input.identifier + "\" repeats");
        graph.inputs.push_back(std::move(input));
      });
    }

    std::vector<ResultKind> results;
    const uint32_t nodes = in_.count(MinNodeBytes, "node");
    graph.nodes.reserve(nodes);
    // Resolves a bound uid to its input's type. By now all inputs of the graph are in inputTypes_,
    // so a miss is a real fault; the callers' prefixes turn it into text such as "graph 0: node 3:
    // bound to uid 9, ...".
    const auto inputType = [this](uint32_t uid) {
      const auto input = inputTypes_.find(uid);
      if (input == inputTypes_.end())
        throw DecodeError("bound to uid " + std::to_string(uid) + ", which is no input of this graph");
      return input->second;
    };
    for (uint32_t k = 0; k < nodes; ++k) {
      graph.nodes.push_back(within("node " + std::to_string(k) + ": ", [&] {
        return readNode<Node>(in_, &ParamSource::inputUid, inputType, results);
      }));
      // Added only after the node is complete, so while node k is read the list holds the k
      // earlier nodes. Afterwards results[n] is the kind of node n, which readOutput relies on.
      results.push_back(opTable()[graph.nodes.back().op].result);
    }

    // Identifiers are unique among inputs and among outputs separately, so an input and an output
    // may share one.
    identifiers.clear();
    const uint32_t outputs = in_.count(MinOutputBytes, "output");
    graph.outputs.reserve(outputs);
    for (uint32_t k = 0; k < outputs; ++k) {
      within("output " + std::to_string(k) + ": ", [&] {
        GraphOutput output = readOutput(results);
        if (!identifiers.insert(output.identifier).second)
          throw DecodeError("identifier \"" + output.identifier + "\" repeats");
        graph.outputs.push_back(std::move(output));
      });
    }
    return graph;
  }

  GraphInput readInput() {
    GraphInput input;
    input.uid = in_.u32();
    input.identifier = in_.str();
    const uint32_t type = in_.u32();
    if (input.uid == 0) throw DecodeError("uid 0 is not allowed");
    if (input.identifier.empty()) throw DecodeError("the identifier is empty");
    // The number is checked before the cast, so input.type never holds a value outside the enum.
    if (!isValidIOType(type)) throw DecodeError("type " + std::to_string(type) + " is not a value type");
    input.type = static_cast<IOType>(type);
    input.defaultValue = readValue(in_);
    // The encoded value carries its own type number, so the two can disagree and have to be
    // compared.
    if (input.defaultValue.type != input.type)
      throw DecodeError("the default value has type " +
                        std::to_string(static_cast<uint32_t>(input.defaultValue.type)) +
                        ", not the input's type " + std::to_string(type));
    // Catches a repeat within this graph only; claimInputUid then compares the uid with the other
    // graphs.
    if (!inputTypes_.emplace(input.uid, input.type).second)
      throw DecodeError("uid " + std::to_string(input.uid) + " repeats");
    claimInputUid(input);
    return input;
  }

  // Input uids are unique within a graph; across graphs one uid may only name the same package-wide
  // input (such as "$time"): same identifier and type. Inputs and outputs never share a uid.
  void claimInputUid(const GraphInput& input) {
    // The outputs known here belong to earlier graphs, because a graph's inputs are read before
    // its outputs. The opposite order is caught in readOutput through packageInputs_.
    if (outputUids_.count(input.uid)) throw DecodeError("uid " + std::to_string(input.uid) + " is also an output's");
    // emplace leaves an existing entry alone, so later graphs are compared with the first use. Uid
    // 7 as float "$time" may recur in that form, but not as an int or under another name. Default
    // values may differ.
    const auto [it, fresh] = packageInputs_.emplace(input.uid, std::make_pair(input.identifier, input.type));
    if (!fresh && (it->second.first != input.identifier || it->second.second != input.type))
      throw DecodeError("uid " + std::to_string(input.uid) + " names another input in an earlier graph");
  }

  GraphOutput readOutput(const std::vector<ResultKind>& results) {
    GraphOutput output;
    output.uid = in_.u32();
    output.identifier = in_.str();
    const uint32_t type = in_.u32();
    output.format = in_.u32();
    output.mipmaps = in_.u32();
    const uint8_t relative = in_.u8();
    output.widthLog2 = in_.i32();
    output.heightLog2 = in_.i32();
    output.node = in_.u32();
    output.sizeInputUid = in_.u32();

    if (output.uid == 0) throw DecodeError("uid 0 is not allowed");
    if (output.identifier.empty()) throw DecodeError("the identifier is empty");
    if (packageInputs_.count(output.uid)) throw DecodeError("uid " + std::to_string(output.uid) + " is also an input's");
    // This set is never cleared, so output uids are unique across all graphs, unlike input uids.
    if (!outputUids_.insert(output.uid).second) throw DecodeError("uid " + std::to_string(output.uid) + " repeats");
    if (!isValidIOType(type)) throw DecodeError("type " + std::to_string(type) + " is not a value type");
    if (relative > 1) throw DecodeError("size mode " + std::to_string(relative) + " is neither relative nor absolute");
    output.type = static_cast<IOType>(type);
    output.relativeSize = relative == 1;
    // Must come before results[output.node] is read below. With 3 nodes the valid indices are 0 to
    // 2.
    if (output.node >= results.size())
      throw DecodeError("node " + std::to_string(output.node) + " does not exist (" +
                        std::to_string(results.size()) + " nodes)");
    // checkOutput reports a problem as text; an empty string means that the combination is
    // accepted.
    const std::string problem = checkOutput({output.type, output.format, output.mipmaps, output.relativeSize,
                                             output.widthLog2, output.heightLog2, results[output.node]});
    if (!problem.empty()) throw DecodeError(problem);
    // 0 stands for no size input, which is unambiguous because readInput rejects uid 0.
    if (output.sizeInputUid != 0) {
      const auto input = inputTypes_.find(output.sizeInputUid);
      if (input == inputTypes_.end() || input->second != IOType::Int2)
        throw DecodeError("size input uid " + std::to_string(output.sizeInputUid) + " is no int2 input of this graph");
    }
    return output;
  }

  ByteReader in_;
  std::map<uint32_t, IOType> inputTypes_;                            // inputs of the graph being read
  std::map<uint32_t, std::pair<std::string, IOType>> packageInputs_;  // uid -> identifier, type
  // Output uids of all graphs read so far.
  std::set<uint32_t> outputUids_;
};

}  // namespace

std::string encodeAssembly(const Assembly& assembly) {
  ByteWriter out;
  out.raw(Magic, sizeof Magic);
  out.u16(AssemblyVersion);
  out.u32(assembly.packageUid);
  out.count(assembly.graphs.size());
  for (const Graph& graph : assembly.graphs) writeGraph(out, graph);
  return out.take();
}

// On a DecodeError `out` keeps its old content, because the assignment happens only after decode
// has returned. Other exceptions, such as a failed allocation, pass through to the caller.
bool decodeAssembly(const void* data, size_t size, Assembly& out, std::string& error) {
  try {
    out = AssemblyDecoder(data, size).decode();
    return true;
  } catch (const DecodeError& e) {
    error = e.what();
    return false;
  }
}

}  // namespace mvn::asm_
