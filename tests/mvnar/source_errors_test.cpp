/*
 * Feeds faulty sources to SourceDocument and compilePackage and compares the complete error text,
 * in the form "line:column: path: message". Each table row holds a source, a marker and the
 * expected path and message. The line and column are computed from the marker, so a row can be
 * edited without counting characters. A separate test covers the uid rules of AssemblyOnly
 * sources, where it is enough that a SourceError is thrown.
 */
#include <gtest/gtest.h>

#include "mvnar/package_compiler.h"

namespace mvn::mvnar {
namespace {

// One small faulty source per row. The error must point at the first occurrence of `marker` and name
// the path and the fault exactly.
struct ErrorCase {
  const char* name;
  const char* source;
  // Because the first occurrence counts, the marker must be long enough not to match earlier text.
  // ValueNodeAsImage uses "v" with the closing brace, as "v" alone would match the node's key.
  const char* marker;
  const char* path;
  const char* message;
};

// Makes GoogleTest print the case name and not the raw bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

#define GRAPH(body) "{\"graphs\": [{\"url\": \"u\",\n " body "}]}"
#define NODES_OUT(nodes, outputs) GRAPH("\"nodes\": {" nodes "},\n \"outputs\": {" outputs "}")

// Where the marker stands depends on the fault. An unknown parameter or key is reported at the
// key, but an unknown preset input at its value, hence the marker "2}". In Cycle the error stands
// at the input of "b", the reference that closes the loop a -> c -> b -> a. DuplicateNode and
// DuplicateUrl use markers that run on to the closing brackets, so that they match the second
// occurrence and not the first.
const ErrorCase cases[] = {
    {"UnknownOperation", NODES_OUT("\"n\": {\"op\": \"fractl\"}", "\"h\": {\"node\": \"n\"}"), "\"fractl\"",
     "graphs[0].nodes.n.op", "unknown operation 'fractl' (see \"mvnar ops\")"},
    {"UnknownParameter", NODES_OUT("\"grain\": {\"op\": \"fractal\", \"scael\": 3}", "\"h\": {\"node\": \"grain\"}"),
     "\"scael\"", "graphs[0].nodes.grain.scael", "unknown parameter 'scael' of operation 'fractal'"},
    {"UnknownBoundInput", NODES_OUT("\"n\": {\"op\": \"perlin\", \"scale\": \"@size\"}", "\"h\": {\"node\": \"n\"}"),
     "\"@size\"", "graphs[0].nodes.n.scale", "unknown input 'size'"},
    {"UnknownImageInputNode", NODES_OUT("\"n\": {\"op\": \"blur\", \"input\": \"ghost\"}", "\"h\": {\"node\": \"n\"}"),
     "\"ghost\"", "graphs[0].nodes.n.input", "unknown node 'ghost'"},
    {"UnknownOutputNode", NODES_OUT("\"n\": {\"op\": \"perlin\"}", "\"h\": {\"node\": \"m\"}"), "\"m\"",
     "graphs[0].outputs.h.node", "unknown node 'm'"},
    {"UnknownOutputKey", NODES_OUT("\"n\": {\"op\": \"perlin\"}", "\"h\": {\"node\": \"n\", \"colour\": 1}"),
     "\"colour\"", "graphs[0].outputs.h.colour", "unknown key 'colour'"},
    {"BindingTypeMismatch",
     GRAPH("\"inputs\": {\"c\": {\"type\": \"float3\"}},\n \"nodes\": {\"n\": {\"op\": \"perlin\", \"scale\": \"@c\"}},"
           " \"outputs\": {\"h\": {\"node\": \"n\"}}"),
     "\"@c\"", "graphs[0].nodes.n.scale",
     "type mismatch: input 'c' is float3, parameter 'scale' of operation 'perlin' takes int"},
    {"ConstantTypeMismatch", NODES_OUT("\"n\": {\"op\": \"perlin\", \"scale\": 1.5}", "\"h\": {\"node\": \"n\"}"), "1.5",
     "graphs[0].nodes.n.scale", "type mismatch: expected int (an integer), found a number"},
    {"VectorLength", NODES_OUT("\"n\": {\"op\": \"uniform\", \"color\": [1, 2]}", "\"h\": {\"node\": \"n\"}"), "[1, 2]",
     "graphs[0].nodes.n.color", "type mismatch: expected float4 (an array of 4 numbers), found an array of 2"},
    {"ValueNodeAsImage", NODES_OUT("\"v\": {\"op\": \"value\"}", "\"h\": {\"node\": \"v\"}"), "\"v\"}",
     "graphs[0].outputs.h.node", "type mismatch: node 'v' gives a value; the output needs an image"},
    {"ValueNodeAsImageInput",
     NODES_OUT("\"v\": {\"op\": \"value\"}, \"b\": {\"op\": \"blur\", \"input\": \"v\"}", "\"h\": {\"node\": \"b\"}"),
     "\"v\"}", "graphs[0].nodes.b.input", "type mismatch: node 'v' gives a value, not an image"},
    {"Cycle",
     NODES_OUT("\"a\": {\"op\": \"blur\", \"input\": \"c\"}, \"b\": {\"op\": \"blur\", \"input\": \"a\"},"
               " \"c\": {\"op\": \"blur\", \"input\": \"b\"}",
               "\"h\": {\"node\": \"a\"}"),
     "\"a\"}", "graphs[0].nodes.b.input", "cycle: a -> c -> b -> a"},
    {"DuplicateNode", NODES_OUT("\"n\": {\"op\": \"perlin\"}, \"n\": {\"op\": \"perlin\"}", "\"h\": {\"node\": \"n\"}"),
     "\"n\": {\"op\": \"perlin\"}}", "graphs[0].nodes", "duplicate identifier 'n'"},
    {"DuplicateUrl",
     "{\"graphs\": [{\"url\": \"u\", \"nodes\": {\"n\": {\"op\": \"perlin\"}}, \"outputs\": {\"h\": {\"node\": \"n\"}}},\n"
     " {\"url\": \"u\", \"nodes\": {\"n\": {\"op\": \"perlin\"}}, \"outputs\": {\"h\": {\"node\": \"n\"}}}]}",
     "\"u\", \"nodes\": {\"n\": {\"op\": \"perlin\"}}, \"outputs\": {\"h\": {\"node\": \"n\"}}}]",
     "graphs[1].url", "duplicate graph url 'u'"},
    {"MissingIcon", GRAPH("\"icon\": \"icons/none.png\", \"nodes\": {\"n\": {\"op\": \"perlin\"}}, \"outputs\": {\"h\": {\"node\": \"n\"}}"),
     "\"icons/none.png\"", "graphs[0].icon", "missing file 'icons/none.png'"},
    {"IconOutsideSource", GRAPH("\"icon\": \"../x.png\", \"nodes\": {\"n\": {\"op\": \"perlin\"}}, \"outputs\": {\"h\": {\"node\": \"n\"}}"),
     "\"../x.png\"", "graphs[0].icon", "'../x.png' is not a relative path inside the source's folder"},
    {"UnknownInputType",
     GRAPH("\"inputs\": {\"c\": {\"type\": \"colour\"}}, \"nodes\": {\"n\": {\"op\": \"perlin\"}}, \"outputs\": {\"h\": {\"node\": \"n\"}}"),
     "\"colour\"", "graphs[0].inputs.c.type", "unknown type 'colour'"},
    {"WidgetDoesNotFit",
     GRAPH("\"inputs\": {\"c\": {\"type\": \"int\", \"widget\": \"color\"}}, \"nodes\": {\"n\": {\"op\": \"perlin\"}},"
           " \"outputs\": {\"h\": {\"node\": \"n\"}}"),
     "\"color\"", "graphs[0].inputs.c.widget", "widget 'color' cannot edit an input of type int"},
    {"UnknownChannelUsage", NODES_OUT("\"n\": {\"op\": \"perlin\"}", "\"h\": {\"node\": \"n\", \"usage\": \"BaseColor\"}"),
     "\"BaseColor\"", "graphs[0].outputs.h.usage", "unknown channel usage 'BaseColor'"},
    {"MissingRequiredImageInput", NODES_OUT("\"b\": {\"op\": \"blur\"}", "\"h\": {\"node\": \"b\"}"), "{\"op\": \"blur\"}",
     "graphs[0].nodes.b", "missing image input 'input' of operation 'blur'"},
    {"UnknownGroup",
     GRAPH("\"inputs\": {\"c\": {\"type\": \"float\", \"group\": \"looks\"}}, \"nodes\": {\"n\": {\"op\": \"perlin\"}},"
           " \"outputs\": {\"h\": {\"node\": \"n\"}}"),
     "\"looks\"", "graphs[0].inputs.c.group", "unknown group 'looks'"},
    {"PresetUnknownInput",
     GRAPH("\"nodes\": {\"n\": {\"op\": \"perlin\"}}, \"outputs\": {\"h\": {\"node\": \"n\"}},\n"
           " \"presets\": [{\"label\": \"p\", \"values\": {\"sise\": 2}}]"),
     "2}", "graphs[0].presets[0].values.sise", "unknown input 'sise'"},
    {"ReservedIdentifier",
     GRAPH("\"inputs\": {\"$seed\": {\"type\": \"int\"}}, \"nodes\": {\"n\": {\"op\": \"perlin\"}}, \"outputs\": {\"h\": {\"node\": \"n\"}}"),
     "\"$seed\"", "graphs[0].inputs.$seed",
     "'$seed' is not an identifier (letters, digits and '_', not starting with a digit)"},
    {"NoOutputs", GRAPH("\"nodes\": {\"n\": {\"op\": \"perlin\"}}, \"outputs\": {}"), "{}",
     "graphs[0].outputs", "a graph needs at least one output"},
    // XML cannot carry control characters, and a NUL would cut the description's text short.
    {"NulInUrl",
     "{\"graphs\": [{\"url\": \"pkg://a\\u0000b\",\n \"nodes\": {\"n\": {\"op\": \"perlin\"}}, \"outputs\": {\"h\": {\"node\": \"n\"}}}]}",
     "\"pkg://a", "graphs[0].url", "a text cannot hold the control character U+0000"},
    {"ControlCharacterInLabel",
     GRAPH("\"label\": \"a\\u001bb\", \"nodes\": {\"n\": {\"op\": \"perlin\"}}, \"outputs\": {\"h\": {\"node\": \"n\"}}"),
     "\"a\\u001bb\"", "graphs[0].label", "a text cannot hold the control character U+001B"},
};

class SourceErrors : public ::testing::TestWithParam<ErrorCase> {};

std::string positionOf(const std::string& text, const std::string& marker) {
  size_t offset = text.find(marker);
  // The returned text can never equal a real position, so a mistyped marker fails the test and
  // shows up in the expected string.
  if (offset == std::string::npos) return "marker not found";
  size_t lineStart = text.rfind('\n', offset);
  // On the first line there is no earlier line break and the line starts at offset 0; otherwise it
  // starts one past the break.
  lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
  // Counts the line breaks before the marker, so a marker on the first line gives 1.
  int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n'));
  return std::to_string(line) + ":" + std::to_string(offset - lineStart + 1);
}

TEST_P(SourceErrors, NameWhereAndWhat) {
  const ErrorCase& c = GetParam();
  std::string expected = positionOf(c.source, c.marker) + ": " + c.path + ": " + c.message;
  try {
    // Both calls stand in the try block because some faults, such as a repeated key, are already
    // thrown while the text is parsed.
    SourceDocument doc(c.source);
    // The folder must not exist: MissingIcon expects its icon file not to be found there.
    compilePackage(doc, "/nonexistent-mvnar-source-dir", SourceKind::Package);
    // FAIL records the failure and returns from the test without throwing, so the handler below
    // sees only errors from the two calls above.
    FAIL() << "no error; expected " << expected;
  } catch (const SourceError& e) {
    EXPECT_EQ(std::string(e.what()), expected);
  }
}

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Table, SourceErrors, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AssemblyOnlySourceErrors, UidsMustBeGivenAndUnique) {
  // Only the package has a uid here; the output is left without one.
  const char* missing = R"({"uid": 5, "graphs": [{"url": "u", "nodes": {"n": {"op": "perlin"}},
    "outputs": {"h": {"node": "n"}}}]})";
  // An input and an output share the uid 7, so the two kinds must not repeat each other's uids
  // either.
  const char* repeated = R"({"uid": 5, "graphs": [{"url": "u", "inputs": {"a": {"uid": 7, "type": "float"}},
    "nodes": {"n": {"op": "perlin"}}, "outputs": {"h": {"uid": 7, "node": "n"}}}]})";
  for (const char* text : {missing, repeated}) {
    // Parsing stays outside EXPECT_THROW, so the expected error has to come from compilePackage,
    // and a text that did not parse would fail the test.
    SourceDocument doc(text);
    EXPECT_THROW(compilePackage(doc, ".", SourceKind::AssemblyOnly), SourceError) << text;
  }
}

}  // namespace
}  // namespace mvn::mvnar
