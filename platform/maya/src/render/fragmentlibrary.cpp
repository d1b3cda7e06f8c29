/*
 * Turns the XML of shade fragments and fragment graphs into library entries, refusing text that
 * does not hold together. The XML is parsed, its root and name are checked, and readInterface
 * collects the typed parameters and the outputs. A graph also has its fragment references,
 * connections, properties and outputs resolved against fragments registered earlier, so
 * registration order matters. Failures set the error text and return an empty name, and an entry
 * is stored only after its last check.
 */
#include "render/fragmentlibrary.h"

#include "render/xmlnesting.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace mimpl {
namespace render {

namespace {

const char* const kParameterTypes[] = {"bool",        "int",         "float",    "float2",      "float3",
                                       "float4",      "float4x4row", "float4x4col", "texture1", "texture2",
                                       "texture3",    "textureCube", "sampler",  "string",      "struct",
                                       "undefined"};

// The comparison is exact and case sensitive, so "Float3" is not a known type.
bool knownType(const char* type) {
  return std::any_of(std::begin(kParameterTypes), std::end(kParameterTypes),
                     [&](const char* t) { return std::strcmp(t, type) == 0; });
}

// A missing attribute reads as an empty string, which lets callers treat absent and empty alike.
std::string text(const TiXmlElement* e, const char* attribute) {
  const char* v = e->Attribute(attribute);
  return v ? v : "";
}

bool parse(const std::string& xml, TiXmlDocument& document, std::string& error) {
  // TinyXML descends into nested elements by recursion, so the depth is checked on the raw text
  // first to keep the stack use bounded.
  if (!xmlNestingWithin(xml)) {
    error = "XML error: elements are nested more than " + std::to_string(kMaxXmlNesting) + " deep";
    return false;
  }
  document.Parse(xml.c_str());
  if (document.Error()) {
    error = "XML error at line " + std::to_string(document.ErrorRow()) + ": " + document.ErrorDesc();
    return false;
  }
  return true;
}

// "name.member" split at its dot; false when either side is empty.
bool splitReference(const std::string& reference, std::string& owner, std::string& member) {
  // The first dot splits: "a.b.c" gives the owner "a" and the member "b.c", while "a." and ".b"
  // are refused.
  size_t dot = reference.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == reference.size()) return false;
  owner = reference.substr(0, dot);
  member = reference.substr(dot + 1);
  return true;
}

// Reads <properties> (typed elements) and <outputs> (named elements) of a fragment or graph.
bool readInterface(const TiXmlElement* root, Fragment& fragment, std::string& error) {
  // Properties are optional: a fragment without them simply has no parameters.
  if (const TiXmlElement* properties = root->FirstChildElement("properties")) {
    for (const TiXmlElement* p = properties->FirstChildElement(); p; p = p->NextSiblingElement()) {
      std::string name = text(p, "name");
      if (!knownType(p->Value())) {
        error = "the property \"" + name + "\" has the unknown type \"" + p->Value() + "\"";
        return false;
      }
      // The fragment being filled doubles as the record of names seen so far, which is how a
      // repeated property is caught.
      if (name.empty() || fragment.findParameter(name)) {
        error = name.empty() ? "a property has no name" : "the property \"" + name + "\" is declared twice";
        return false;
      }
      fragment.parameters.push_back({name, p->Value()});
    }
  }
  const TiXmlElement* outputs = root->FirstChildElement("outputs");
  for (const TiXmlElement* o = outputs ? outputs->FirstChildElement() : nullptr; o; o = o->NextSiblingElement()) {
    if (text(o, "name").empty()) {
      error = "an output has no name";
      return false;
    }
    fragment.outputs.push_back(text(o, "name"));
  }
  // addGraph depends on this refusal when it later walks the outputs element without a null test.
  if (fragment.outputs.empty()) {
    error = "it declares no outputs";
    return false;
  }
  return true;
}

}  // namespace

const FragmentParameter* Fragment::findParameter(const std::string& n) const {
  for (auto& p : parameters)
    if (p.name == n) return &p;
  return nullptr;
}

bool Fragment::hasOutput(const std::string& n) const {
  return std::find(outputs.begin(), outputs.end(), n) != outputs.end();
}

// The result points into the vector, so adding or removing a fragment can invalidate it; look the
// name up again afterwards.
const Fragment* FragmentLibrary::find(const std::string& name) const {
  for (auto& f : mFragments)
    if (f.name == name) return &f;
  return nullptr;
}

bool FragmentLibrary::remove(const std::string& name) {
  auto it = std::find_if(mFragments.begin(), mFragments.end(), [&](const Fragment& f) { return f.name == name; });
  if (it == mFragments.end()) return false;
  mFragments.erase(it);
  return true;
}

std::string FragmentLibrary::addFragment(const std::string& xml, std::string& error) {
  TiXmlDocument document;
  if (!parse(xml, document, error)) return "";
  const TiXmlElement* root = document.RootElement();
  if (!root || std::strcmp(root->Value(), "fragment") != 0) {
    error = "the root element is not \"fragment\"";
    return "";
  }
  Fragment fragment;
  fragment.name = text(root, "name");
  if (fragment.name.empty()) {
    error = "the fragment has no name";
    return "";
  }
  if (!readInterface(root, fragment, error)) return "";
  // Only the presence of an implementation is required; its content is not read here.
  if (!root->FirstChildElement("implementation")) {
    error = "the fragment \"" + fragment.name + "\" has no implementation";
    return "";
  }
  // Fragments and graphs share one list and so one set of names: a graph cannot take the name of a
  // fragment, nor the reverse.
  if (find(fragment.name)) {
    error = "a fragment named \"" + fragment.name + "\" is registered already";
    return "";
  }
  // Stored last, so a refused fragment leaves the library as it was.
  mFragments.push_back(fragment);
  return fragment.name;
}

std::string FragmentLibrary::addGraph(const std::string& xml, std::string& error) {
  TiXmlDocument document;
  if (!parse(xml, document, error)) return "";
  const TiXmlElement* root = document.RootElement();
  if (!root || std::strcmp(root->Value(), "fragment_graph") != 0) {
    error = "the root element is not \"fragment_graph\"";
    return "";
  }
  Fragment graph;
  graph.graph = true;
  graph.name = text(root, "name");
  if (graph.name.empty()) {
    error = "the fragment graph has no name";
    return "";
  }
  // The fragments the graph instantiates, by their local names.
  std::vector<std::pair<std::string, const Fragment*>> used;
  // Searches by local name, not by registered name. One fragment can therefore appear twice in a
  // graph, for example as "first" and "second" that both refer to "blur".
  auto usedFragment = [&](const std::string& local) -> const Fragment* {
    for (auto& u : used)
      if (u.first == local) return u.second;
    return nullptr;
  };
  const TiXmlElement* fragments = root->FirstChildElement("fragments");
  for (const TiXmlElement* r = fragments ? fragments->FirstChildElement("fragment_ref") : nullptr; r;
       r = r->NextSiblingElement("fragment_ref")) {
    std::string local = text(r, "name"), ref = text(r, "ref");
    // The target may itself be a graph, but not the one being read, which is not stored yet. The
    // pointers kept in the list stay valid because nothing is added to the library before the end
    // of this call.
    const Fragment* target = find(ref);
    if (!target) {
      error = "the graph uses the fragment \"" + ref + "\", which is not registered";
      return "";
    }
    if (local.empty() || usedFragment(local)) {
      error = "the fragment reference \"" + local + "\" is unnamed or used twice";
      return "";
    }
    used.emplace_back(local, target);
  }
  if (used.empty()) {
    error = "the graph uses no fragments";
    return "";
  }
  // Checks a "local.member" reference against the outputs or the parameters of the fragment it
  // names. The type is filled in only for a parameter, since outputs are stored as bare names.
  auto resolve = [&](const std::string& reference, bool output, std::string& type) {
    std::string owner, member;
    if (!splitReference(reference, owner, member)) return false;
    const Fragment* f = usedFragment(owner);
    if (!f) return false;
    if (output) return f->hasOutput(member);
    const FragmentParameter* p = f->findParameter(member);
    if (p) type = p->type;
    return p != nullptr;
  };
  const TiXmlElement* connections = root->FirstChildElement("connections");
  for (const TiXmlElement* c = connections ? connections->FirstChildElement("connect") : nullptr; c;
       c = c->NextSiblingElement("connect")) {
    std::string type;
    // For example "a.outColor" to "b.color" passes when the fragment used as "a" has the output
    // outColor and the one used as "b" has the parameter color.
    if (!resolve(text(c, "from"), true, type) || !resolve(text(c, "to"), false, type)) {
      error = "the connection from \"" + text(c, "from") + "\" to \"" + text(c, "to") + "\" names no output and parameter";
      return "";
    }
  }
  // Collects the graph's own names and types; the "ref" attributes behind them are checked in the
  // two loops that follow.
  if (!readInterface(root, graph, error)) return "";
  // Every property and output of the graph stands for one of its fragments'.
  const TiXmlElement* properties = root->FirstChildElement("properties");
  for (const TiXmlElement* p = properties ? properties->FirstChildElement() : nullptr; p; p = p->NextSiblingElement()) {
    std::string type;
    // The element name must equal the type of the parameter it stands for: a "float3" property
    // that refers to a "float2" parameter is refused.
    if (!resolve(text(p, "ref"), false, type) || type != p->Value()) {
      error = "the property \"" + text(p, "name") + "\" refers to \"" + text(p, "ref") +
              "\", which is no parameter of that type";
      return "";
    }
  }
  // readInterface has succeeded, so the outputs element exists and has at least one child.
  for (const TiXmlElement* o = root->FirstChildElement("outputs")->FirstChildElement(); o; o = o->NextSiblingElement()) {
    std::string type;
    if (!resolve(text(o, "ref"), true, type)) {
      error = "the output \"" + text(o, "name") + "\" refers to \"" + text(o, "ref") + "\", which is no output";
      return "";
    }
  }
  if (find(graph.name)) {
    error = "a fragment named \"" + graph.name + "\" is registered already";
    return "";
  }
  // Growing the vector may move its elements and leave the collected fragment pointers dangling,
  // so they must not be used after this.
  mFragments.push_back(graph);
  return graph.name;
}

}  // namespace render
}  // namespace mimpl
