/*
 * Checks that what a description XML says about inputs and outputs agrees with the assembly. The
 * assembly is first indexed by uid across all its graphs, then the XML is walked and each element
 * is looked up there. The first mismatch ends the walk with an error text. The check runs one way:
 * an assembly input or output that the description leaves out is not reported.
 */
#include "mvn/asm/consistency.h"

#include <locale>
#include <map>
#include <sstream>

#include "descriptionxml.h"

namespace mvn::asm_ {

namespace {

// A number from attribute text: trailing blanks and tabs removed, one value extracted, 0 when absent
// or unreadable.
template <class Number>
Number readNumber(const char* text) {
  // A missing attribute reads as 0. For a uid that leads to "is not in the assembly", as decoded
  // assemblies never contain uid 0.
  if (!text) return 0;
  std::string trimmed(text);
  while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.pop_back();
  std::istringstream stream(trimmed);
  stream.imbue(std::locale::classic());  // digits only, whatever locale the host installed
  Number value = 0;
  // Text after the number is ignored, so "12px" gives 12, while "px" or a number too large for the
  // type gives 0.
  if (!(stream >> value)) return 0;
  return value;
}

class ConsistencyChecker {
 public:
  explicit ConsistencyChecker(const Assembly& assembly) {
    for (const Graph& graph : assembly.graphs) {
      // emplace keeps the first entry when several graphs share an input uid; in a decoded
      // assembly the types are equal, so it does not matter which one stays.
      for (const GraphInput& input : graph.inputs) inputs_.emplace(input.uid, input.type);
      for (const GraphOutput& output : graph.outputs) {
        outputs_.emplace(output.uid, output.type);
        formats_.emplace(output.uid, output.format);
      }
    }
  }

  bool checkInputs(const TiXmlElement* parent, const std::string& where, std::string& error) const {
    // A missing parent or list is accepted as having nothing to check.
    const TiXmlElement* list = parent ? parent->FirstChildElement("inputs") : nullptr;
    for (const TiXmlElement* input = list ? list->FirstChildElement("input") : nullptr; input;
         input = input->NextSiblingElement("input")) {
      const char* typeText = input->Attribute("type");
      // Inputs with no type, or with a number that is no value type such as 7, are skipped without
      // an error, even if their uid is unknown.
      if (!typeText) continue;
      const int type = readNumber<int>(typeText);
      if (type < 0 || !isValidIOType(static_cast<uint32_t>(type))) continue;
      if (!matches(inputs_, input, static_cast<uint32_t>(type), where + "input", error)) return false;
    }
    return true;
  }

  bool checkOutputs(const TiXmlElement* graph, const std::string& where, std::string& error) const {
    const TiXmlElement* list = graph->FirstChildElement("outputs");
    for (const TiXmlElement* output = list ? list->FirstChildElement("output") : nullptr; output;
         output = output->NextSiblingElement("output")) {
      const char* typeText = output->Attribute("type");
      // An output without a type counts as an image. Unlike for inputs, an unknown type number is
      // not skipped but fails in matches.
      const int type = typeText ? readNumber<int>(typeText) : static_cast<int>(IOType::Image);
      if (!matches(outputs_, output, static_cast<uint32_t>(type), where + "output", error)) return false;
      // The framework hands an image output's described format back to the linker, so it must be the
      // format that the assembly produces.
      const uint32_t uid = readNumber<uint32_t>(output->Attribute("uid"));
      const int format = readNumber<int>(output->Attribute("format"));
      // formats_.at cannot throw here: matches has already found the uid, and the constructor
      // fills outputs_ and formats_ together. A missing format attribute reads as 0, which is
      // RGBA8.
      if (type == static_cast<int>(IOType::Image) && static_cast<uint32_t>(format) != formats_.at(uid)) {
        error = where + "output (uid " + std::to_string(uid) + ") has format " + std::to_string(format) +
                " but the assembly's has format " + std::to_string(formats_.at(uid));
        return false;
      }
    }
    return true;
  }

 private:
  // Compares uid and type only. The identifier from the XML appears in the message but is not
  // compared with the assembly's.
  static bool matches(const std::map<uint32_t, IOType>& known, const TiXmlElement* element, uint32_t type,
                      const std::string& what, std::string& error) {
    const uint32_t uid = readNumber<uint32_t>(element->Attribute("uid"));
    const char* identifier = element->Attribute("identifier");
    const std::string name = what + " \"" + (identifier ? identifier : "") + "\" (uid " + std::to_string(uid) + ")";
    const auto found = known.find(uid);
    if (found == known.end()) {
      error = name + " is not in the assembly";
      return false;
    }
    if (static_cast<uint32_t>(found->second) != type) {
      error = name + " has type " + std::to_string(type) + " but the assembly's has type " +
              std::to_string(static_cast<uint32_t>(found->second));
      return false;
    }
    return true;
  }

  std::map<uint32_t, IOType> inputs_, outputs_;
  std::map<uint32_t, uint32_t> formats_;  // output uid -> pixel format
};

}  // namespace

bool checkConsistency(const std::string& descriptionXml, const Assembly& assembly, std::string& error) {
  TiXmlDocument document;
  // The returned element belongs to `document`, which therefore has to live until the walk is
  // over.
  const TiXmlElement* root = parseDescription(document, descriptionXml);
  if (!root) {
    error = "the description is not an \"mvndescription\" XML document";
    return false;
  }
  const ConsistencyChecker checker(assembly);
  // Global inputs are looked up in the same package-wide index as those of the graphs, so it is
  // enough that one graph has the uid.
  if (!checker.checkInputs(root->FirstChildElement("global"), "global ", error)) return false;
  const TiXmlElement* graphs = root->FirstChildElement("graphs");
  int index = 0;
  // The index counts graph elements from 0 and serves only the messages; graphs are not paired
  // with the assembly's by position.
  for (const TiXmlElement* graph = graphs ? graphs->FirstChildElement("graph") : nullptr; graph;
       graph = graph->NextSiblingElement("graph"), ++index) {
    const std::string where = "graph " + std::to_string(index) + ": ";
    if (!checker.checkOutputs(graph, where, error) || !checker.checkInputs(graph, where, error)) return false;
  }
  return true;
}

}  // namespace mvn::asm_
