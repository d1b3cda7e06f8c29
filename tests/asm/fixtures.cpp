/*
 * Builds one small graph in code and derives every other sample from it. sampleGraph feeds
 * sampleAssembly; sampleArchive writes that assembly twice, as XML through describe and as encoded
 * bytes, so its two main entries agree. sampleBinary converts the same graph by hand, turning
 * input uids into indices. Nothing is shared between calls: each returns fresh values that a test
 * may change. An edit to sampleGraph reaches all of these, and also the tests that quote its uids
 * and describe's exact text.
 */
#include "fixtures.h"

#include "mvn/asm/optable.h"

namespace mvn::asm_::fixtures {

Node makeNode(const std::string& op, const std::map<std::string, ParamSource>& params,
              std::vector<uint32_t> imageInputs) {
  const int id = findOp(op);
  Node node;
  node.op = static_cast<uint32_t>(id);
  // Parameters follow the table's order, not the map's. A name in `params` that the op does not
  // have is ignored, and an id outside the table makes at() throw.
  for (const ParamSpec& entry : opTable().at(static_cast<size_t>(id)).params) {
    const auto given = params.find(entry.name);
    node.params.push_back(given != params.end() ? given->second : constant(entry.defaultValue));
  }
  node.imageInputs = std::move(imageInputs);
  // Pads the inputs that were not given with NoNode, and drops any beyond what the op takes.
  node.imageInputs.resize(opTable()[static_cast<size_t>(id)].imageInputs.size(), Node::NoNode);
  return node;
}

ParamSource bind(uint32_t inputUid) {
  ParamSource source;
  source.kind = ParamSource::Kind::Input;
  source.inputUid = inputUid;
  return source;
}

ParamSource constant(Value value) {
  // The kind is left at its default; only bind sets it.
  ParamSource source;
  source.constant = std::move(value);
  return source;
}

// Uids run from uidBase + 1 to uidBase + 12, so graphs in one assembly need bases at least 12
// apart. Base 100 gives inputs 101 to 104 and outputs 110 to 112.
Graph sampleGraph(uint32_t uidBase, const std::string& url) {
  Graph graph;
  graph.packageUrl = url;
  graph.inputs = {
      {uidBase + 1, "$outputsize", IOType::Int2, Value::ints(IOType::Int2, 8, 8)},
      {uidBase + 2, "tint", IOType::Float4, Value::floats(IOType::Float4, 1, 0.5f, 0.25f, 1)},
      {uidBase + 3, "scale", IOType::Int, Value::ints(IOType::Int, 4)},
      {uidBase + 4, "photo", IOType::Image, Value::image()},
  };
  // Nodes are referred to by position: blend takes 0, 1 and 2, and the outputs below name nodes 3,
  // 1 and 4. Moving or inserting a node means updating those numbers.
  graph.nodes = {
      makeNode("uniform", {{"color", bind(uidBase + 2)}}),
      makeNode("perlin", {{"scale", bind(uidBase + 3)}}),
      makeNode("image", {{"image", bind(uidBase + 4)}}),
      makeNode("blend", {{"opacity", constant(Value::floats(IOType::Float, 0.75f))}}, {0, 1, 2}),
      makeNode("value", {{"value", constant(Value::floats(IOType::Float4, 0.5f))}}),
  };
  GraphOutput color;
  color.uid = uidBase + 10;
  color.identifier = "basecolor";
  color.node = 3;
  color.sizeInputUid = uidBase + 1;
  // Copied from `color` to keep its size input; `mean` below starts afresh and has none set.
  GraphOutput height = color;
  height.uid = uidBase + 11;
  height.identifier = "height";
  height.format = PixelFormat::L16;
  height.mipmaps = 1;
  height.node = 1;
  GraphOutput mean;
  mean.uid = uidBase + 12;
  mean.identifier = "mean";
  mean.type = IOType::Float;
  mean.node = 4;
  graph.outputs = {color, height, mean};
  return graph;
}

Assembly sampleAssembly() {
  Assembly assembly;
  assembly.packageUid = 7;
  assembly.graphs.push_back(sampleGraph(100));
  return assembly;
}

// Text is inserted without XML escaping, so identifiers and URLs must not contain characters such
// as '&', '<' or a double quote.
std::string describe(const Assembly& assembly) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mvndescription asmuid=\"" +
                    std::to_string(assembly.packageUid) + "\">\n  <graphs>\n";
  for (const Graph& graph : assembly.graphs) {
    xml += "    <graph pkgurl=\"" + graph.packageUrl + "\" icon=\"icons/sample.png\">\n      <outputs>\n";
    for (const GraphOutput& output : graph.outputs)
      xml += "        <output uid=\"" + std::to_string(output.uid) + "\" identifier=\"" + output.identifier +
             "\" type=\"" + std::to_string(static_cast<uint32_t>(output.type)) + "\" format=\"" +
             std::to_string(output.format) + "\" mipmaps=\"" + std::to_string(output.mipmaps) + "\"/>\n";
    xml += "      </outputs>\n      <inputs>\n";
    for (const GraphInput& input : graph.inputs)
      xml += "        <input uid=\"" + std::to_string(input.uid) + "\" identifier=\"" + input.identifier +
             "\" type=\"" + std::to_string(static_cast<uint32_t>(input.type)) + "\"/>\n";
    xml += "      </inputs>\n    </graph>\n";
  }
  return xml + "  </graphs>\n</mvndescription>\n";
}

Archive sampleArchive() {
  Archive archive;
  const Assembly assembly = sampleAssembly();
  archive.description = {DescriptionEntryName, describe(assembly)};
  archive.assembly = {AssemblyEntryName, encodeAssembly(assembly)};
  // The PNG signature followed by plain text, which is enough for an entry that is only carried as
  // bytes.
  archive.extras.push_back({"icons/sample.png", "\x89PNG\r\n\x1a\n icon bytes"});
  return archive;
}

}  // namespace mvn::asm_::fixtures

namespace mvn::asm_::fixtures {

Binary sampleBinary() {
  const Graph graph = sampleGraph(100);
  Binary binary;
  // The binary refers to inputs by position, the graph by uid. For example, uid 103 becomes index
  // 2.
  std::map<uint32_t, uint32_t> inputIndex;
  for (const GraphInput& input : graph.inputs) {
    inputIndex[input.uid] = static_cast<uint32_t>(binary.inputs.size());
    binary.inputs.push_back({input.uid, input.identifier, input.type, input.defaultValue, 0x80000001u});
  }
  // Nodes keep their order, so the node numbers in imageInputs and in the outputs can be copied as
  // they are.
  for (const Node& node : graph.nodes) {
    BinaryNode out;
    out.op = node.op;
    out.imageInputs = node.imageInputs;
    for (const ParamSource& param : node.params) {
      BinaryParam p;
      // The cast relies on both Kind enums giving the same number to the same meaning.
      p.kind = static_cast<BinaryParam::Kind>(param.kind);
      p.constant = param.constant;
      // at() throws if a parameter is bound to a uid that is not one of the graph's inputs.
      if (param.kind == ParamSource::Kind::Input) p.input = inputIndex.at(param.inputUid);
      out.params.push_back(p);
    }
    binary.nodes.push_back(out);
  }
  for (const GraphOutput& output : graph.outputs) {
    BinaryOutput out;
    out.uid = output.uid;
    out.identifier = output.identifier;
    out.type = output.type;
    out.format = output.format;
    out.mipmaps = output.mipmaps;
    out.node = output.node;
    // A uid of 0 means no size input. It needs its own marker, because index 0 is a real input:
    // "$outputsize", uid 101.
    out.sizeInput = output.sizeInputUid ? inputIndex.at(output.sizeInputUid) : BinaryOutput::NoInput;
    out.graphUid = 0x80000001u;
    binary.outputs.push_back(out);
  }
  // A created output: the base colour flipped at 256x128, its red and green taken from the height.
  BinaryOutput created = binary.outputs[0];
  created.uid = 0x40000001u;
  created.flip = 2;
  created.widthOverride = 256;
  created.heightOverride = 128;
  created.remapped = true;
  created.channels[0] = {1, 0, 0.f, 1.f};
  // Reads the same source as the channel before it but with 0.25 and 0.75 in place of 0 and 1, so
  // mixing up the two would show.
  created.channels[1] = {1, 0, 0.25f, 0.75f};
  created.channels[2] = {0, 2, 0.f, 1.f};
  created.channels[3] = {ChannelSource::None, 0, 0.f, 1.f};
  // Appended last, so the graph's own outputs keep positions 0 to 2.
  binary.outputs.push_back(created);
  return binary;
}

}  // namespace mvn::asm_::fixtures
