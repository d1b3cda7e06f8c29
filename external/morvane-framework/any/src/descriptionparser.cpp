/*
 * Turns a package's description XML into its graphs. parseDescription checks the skeleton of the
 * document, collects the global inputs worth keeping, then has readGraph build each graph in place
 * at the end of the package's vector. Within a graph the outputs are read and committed before the
 * inputs, and embedded presets come last because they are resolved against the inputs. A graph
 * without outputs is removed again.
 */
#include "descriptionparser.h"

#include "inputparser.h"
#include "outputparser.h"
#include "textconversion.h"
#include "utf8.h"
#include "xmlattributes.h"
#include "xmldocument.h"

#include <algorithm>
#include <cstring>
#include <tinyxml.h>

namespace MorvaneAir {

namespace {

// Of the global inputs, only these two identifiers are offered to the graphs; the comparison is
// exact.
bool isGlobalInputKept(const TiXmlElement& input) {
  const char* identifier = attributeOrEmpty(input, "identifier");
  return std::strcmp(identifier, "$time") == 0 || std::strcmp(identifier, "$normalformat") == 0;
}

// Room announced by a "count" attribute, never more than the element really has children of that name,
// so that a forged count cannot make a huge reservation.
std::size_t readCount(const TiXmlElement& element, const char* childName) {
  // The smaller of the announced and the real number wins: a count of 1000000 over three children
  // gives 3, and a count of 2 over five children gives 2.
  const int count = TextConversion::readNumber<int>(element.Attribute("count"));
  if (count <= 0) return 0;
  std::size_t children = 0;
  for (const TiXmlElement* child = element.FirstChildElement(childName);
       child != nullptr && children < static_cast<std::size_t>(count); child = child->NextSiblingElement(childName))
    ++children;
  return children;
}

void readGraphTexts(const TiXmlElement& element, GraphDesc& graph) {
  graph.mPackageUrl = attributeText(element, "pkgurl");
  graph.mLabel = attributeText(element, "label");
  graph.mDescription = attributeText(element, "description");
  graph.mCategory = attributeText(element, "category");
  graph.mKeywords = attributeText(element, "keywords");
  graph.mAuthor = attributeText(element, "author");
  graph.mAuthorUrl = attributeText(element, "authorurl");
  graph.mUserTag = attributeText(element, "usertag");
}

void readPhysicalSize(const TiXmlElement& element, GraphDesc& graph) {
  graph.mPhysicalSize = TextConversion::readValue<Math::Vector3<float>>(element.Attribute("physicalSize"));
}

// A missing "outputs" element leaves the list empty, which makes readGraph drop the graph.
void readOutputs(const TiXmlElement& element, GraphDesc& graph) {
  const TiXmlElement* outputs = element.FirstChildElement("outputs");
  if (outputs == nullptr) return;
  graph.mOutputs.reserve(readCount(*outputs, "output"));
  for (const TiXmlElement* output = outputs->FirstChildElement("output"); output != nullptr;
       output = output->NextSiblingElement("output"))
    graph.mOutputs.push_back(parseOutput(*output));
}

using GuiGroups = map<string, string>;

// Maps group identifiers to labels. When an identifier occurs twice, emplace keeps the first
// label.
GuiGroups readGuiGroups(const TiXmlElement& element) {
  GuiGroups groups;
  const TiXmlElement* guiGroups = element.FirstChildElement("guigroups");
  if (guiGroups == nullptr) return groups;
  for (const TiXmlElement* group = guiGroups->FirstChildElement("guigroup"); group != nullptr;
       group = group->NextSiblingElement("guigroup"))
    groups.emplace(attributeText(*group, "identifier"), attributeText(*group, "label"));
  return groups;
}

// An identifier that is not declared falls back to the group declared with an empty identifier,
// and to an empty label when there is no such group either.
string groupLabel(const GuiGroups& groups, const string& identifier) {
  auto ite = groups.find(identifier);
  if (ite == groups.end()) ite = groups.find(string());
  return ite != groups.end() ? ite->second : string();
}

// Appends the global inputs first and the graph's own inputs after them, each in document order.
// The graph's outputs must already be read and committed.
void readInputs(const TiXmlElement& element, const vector<const TiXmlElement*>& globalInputs, GraphDesc& graph) {
  for (const TiXmlElement* global : globalInputs) {
    UniquePtr<InputDescBase> input = parseInput(*global, graph);
    // A global input is shared by the whole package, so it is kept only in graphs where it affects
    // at least one output.
    if (input && !input->mAffectedOutputUids.empty()) graph.mInputs.push_back(std::move(input));
  }
  const GuiGroups groups = readGuiGroups(element);
  const TiXmlElement* inputs = element.FirstChildElement("inputs");
  if (inputs == nullptr) return;
  // The global inputs already stored count towards the capacity, since reserve takes a total and
  // not an increment.
  graph.mInputs.reserve(graph.mInputs.size() + readCount(*inputs, "input") + 2);
  for (const TiXmlElement* inputElement = inputs->FirstChildElement("input"); inputElement != nullptr;
       inputElement = inputElement->NextSiblingElement("input")) {
    UniquePtr<InputDescBase> input = parseInput(*inputElement, graph);
    // An input that parseInput gives no object for is skipped, and the rest of the graph is still
    // read.
    if (!input) continue;
    // Until here mGuiGroup holds the group's identifier; from here on it holds the label to
    // display.
    input->mGuiGroup = groupLabel(groups, input->mGuiGroup);
    graph.mInputs.push_back(std::move(input));
  }
}

// Reads one "graph" element; false when the graph has no output and is dropped.
bool readGraph(const TiXmlElement& element, const vector<const TiXmlElement*>& globalInputs,
               PackageDesc& package, GraphDesc& graph) {
  readGraphTexts(element, graph);
  const char* icon = element.Attribute("icon");
  // An absent or empty attribute leaves the icon untouched. The path is converted because the
  // extra files are keyed by UTF-16 names.
  if (icon != nullptr && icon[0] != '\0') graph.mIcon = package.mExtraFiles[utf8ToUtf16(icon)];
  readPhysicalSize(element, graph);
  graph.mParent = &package;
  readOutputs(element, graph);
  // Leaves before any commit or input parsing; the caller then removes the unfinished graph.
  if (graph.mOutputs.empty()) return false;
  graph.commitOutputs();
  readInputs(element, globalInputs, graph);
  graph.commitInputs();
  // Sorted only after the inputs are read and committed, so the uids end up ascending whatever the
  // order of the inputs in the document.
  for (OutputDesc& output : graph.mOutputs)
    std::sort(output.mAffectingInputUids.begin(), output.mAffectingInputUids.end());
  // Must follow the inputs, because the identifiers and types of preset entries are taken from
  // them.
  if (const TiXmlElement* presets = element.FirstChildElement("mvnpresets"))
    parseEmbeddedPresets(graph.mPresets, *presets, graph);
  return true;
}

}  // namespace

bool parseDescription(PackageDesc& package) {
  package.mGraphs.clear();
  TiXmlDocument document;
  // Malformed text, a wrong root, a missing "asmuid" or a missing "graphs" element each end the
  // parse with false, before any graph is added.
  if (!parseXmlText(document, package.mDescriptionXml)) return false;
  const TiXmlElement* root = document.FirstChildElement("mvndescription");
  if (root == nullptr) return false;
  const char* asmUid = root->Attribute("asmuid");
  if (asmUid == nullptr) return false;
  package.mUid = TextConversion::readNumber<UInt>(asmUid);
  const TiXmlElement* graphs = root->FirstChildElement("graphs");
  if (graphs == nullptr) return false;

  // These pointers lead into `document`, which must therefore stay alive until the last graph is
  // read.
  vector<const TiXmlElement*> globalInputs;
  if (const TiXmlElement* global = root->FirstChildElement("global")) {
    if (const TiXmlElement* inputs = global->FirstChildElement("inputs")) {
      for (const TiXmlElement* input = inputs->FirstChildElement("input"); input != nullptr;
           input = input->NextSiblingElement("input"))
        if (isGlobalInputKept(*input)) globalInputs.push_back(input);
    }
  }

  package.mGraphs.reserve(readCount(*graphs, "graph"));
  for (const TiXmlElement* element = graphs->FirstChildElement("graph"); element != nullptr;
       element = element->NextSiblingElement("graph")) {
    package.mGraphs.emplace_back();
    // The graph was added before being read, so a refused one is taken off the end and the graphs
    // before it are unaffected.
    if (!readGraph(*element, globalInputs, package, package.mGraphs.back())) package.mGraphs.pop_back();
  }
  // Dropped graphs are not an error: the result is true even when no graph remains.
  return true;
}

}  // namespace MorvaneAir
