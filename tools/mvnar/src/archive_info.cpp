/*
 * Prints what an archive holds as aligned text. The assembly decides which graphs, inputs and
 * outputs are listed; the XML description adds labels, widgets, usages and presets, matched by
 * package url or uid. describeArchive unpacks the archive, decodes the assembly and parses the
 * description before describeGraph writes each graph. The text is gathered in a string stream and
 * copied to the caller's stream last, so a failure leaves that stream untouched and gives only a
 * message.
 */
#include "mvnar/archive_info.h"

#include <tinyxml.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "mvn/asm/assembly.h"
#include "mvn/asm/container.h"
#include "mvnar/pixel_format_names.h"
#include "mvnar/text_table.h"
#include "mvnar/value_text.h"

namespace mvn::mvnar {

namespace {

// Takes a null element, so the result of a failed lookup can be passed straight in. A missing
// attribute and an empty one both give "".
std::string attribute(const TiXmlElement* element, const char* name) {
  const char* value = element ? element->Attribute(name) : nullptr;
  return value ? value : "";
}

// The elements of a list by the text of one attribute (the first of a repeated one), so that listing n
// inputs or graphs costs n log n rather than a scan of the list for each.
using ElementIndex = std::map<std::string, const TiXmlElement*>;

// The index holds pointers into the TiXmlDocument, which must outlive it. A null list gives an
// empty index, so callers need not test for a missing section.
ElementIndex indexBy(const TiXmlElement* list, const char* name, const char* key) {
  ElementIndex index;
  // emplace leaves a key that is already present alone, which is why the first of repeated
  // elements wins. Elements without the attribute share the key "".
  for (const TiXmlElement* e = list ? list->FirstChildElement(name) : nullptr; e; e = e->NextSiblingElement(name))
    index.emplace(attribute(e, key), e);
  return index;
}

const TiXmlElement* find(const ElementIndex& index, const std::string& key) {
  auto found = index.find(key);
  return found == index.end() ? nullptr : found->second;
}

// Joins the "names" of the channel elements with commas, such as "diffuse,mask". A null element,
// or one without channels, gives "-".
std::string channelsOf(const TiXmlElement* gui) {
  const TiXmlElement* channels = gui ? gui->FirstChildElement("channels") : nullptr;
  std::string text;
  for (const TiXmlElement* c = channels ? channels->FirstChildElement("channel") : nullptr; c;
       c = c->NextSiblingElement("channel"))
    text += (text.empty() ? "" : ",") + attribute(c, "names");
  return text.empty() ? "-" : text;
}

std::string orDash(const std::string& text) { return text.empty() ? "-" : text; }

std::string sizeOf(const asm_::GraphOutput& out) {
  if (out.type != asm_::IOType::Image) return "-";
  // Absolute sizes are shown in pixels: log2 values 9 and 8 give "512x256". The cap at 30 keeps a
  // large value from shifting past the 32 bits of the result.
  if (!out.relativeSize)
    return std::to_string(1u << std::min(out.widthLog2, 30)) + "x" + std::to_string(1u << std::min(out.heightLog2, 30));
  // to_string writes the minus sign itself, so only values from 0 up need a sign added: offsets 0
  // and -1 give "outputsize+0,-1".
  auto offset = [](int32_t v) { return (v >= 0 ? "+" : "") + std::to_string(v); };
  return "outputsize" + offset(out.widthLog2) + "," + offset(out.heightLog2);
}

void describeGraph(const asm_::Graph& graph, const TiXmlElement* root, const ElementIndex& graphs, std::ostream& out) {
  // Null when the description lacks this graph. The lookups below accept that, so the assembly's
  // inputs and outputs are still listed, with "-" where the description has nothing to add.
  const TiXmlElement* g = find(graphs, graph.packageUrl);
  out << "graph " << graph.packageUrl << "  \"" << attribute(g, "label") << "\"";
  if (!attribute(g, "category").empty()) out << "  category " << attribute(g, "category");
  if (!attribute(g, "icon").empty()) out << "  icon " << attribute(g, "icon");
  out << '\n';
  if (!g) out << "  (the description has no graph with this url)\n";
  const TiXmlElement* xmlInputs = g ? g->FirstChildElement("inputs") : nullptr;
  const TiXmlElement* globalInputs = root->FirstChildElement("global")
                                         ? root->FirstChildElement("global")->FirstChildElement("inputs")
                                         : nullptr;
  out << "  inputs\n";
  TextTable inputs({"identifier", "uid", "type", "default", "widget", "label"});
  // Built once per graph, before the loop. The keys are the uids as decimal text, so an attribute
  // matches only when it is written just as to_string writes the number.
  const ElementIndex graphInputIndex = indexBy(xmlInputs, "input", "uid");
  const ElementIndex globalInputIndex = indexBy(globalInputs, "input", "uid");
  for (const auto& in : graph.inputs) {
    const TiXmlElement* e = find(graphInputIndex, std::to_string(in.uid));
    // Inputs declared once for the package stand under "global" and not in the graph's own list.
    // The graph's entry is tried first and wins when both have the uid.
    if (!e) e = find(globalInputIndex, std::to_string(in.uid));
    const TiXmlElement* gui = e ? e->FirstChildElement("inputgui") : nullptr;
    // Quotes keep an empty string default visible as "" in its column and set the text "-" apart
    // from the dash that images get.
    std::string value = in.type == asm_::IOType::Image ? "-"
                        : in.type == asm_::IOType::String ? "\"" + in.defaultValue.text + "\""
                                                          : formatValue(in.defaultValue);
    inputs.add({in.identifier, std::to_string(in.uid), asm_::ioTypeName(in.type), value,
                orDash(attribute(gui, "widget")), orDash(attribute(gui, "label"))});
  }
  inputs.print(out, "    ");
  out << "  outputs\n";
  const TiXmlElement* xmlOutputs = g ? g->FirstChildElement("outputs") : nullptr;
  TextTable outputs({"identifier", "uid", "type", "usage", "format", "size"});
  const ElementIndex outputIndex = indexBy(xmlOutputs, "output", "uid");
  for (const auto& o : graph.outputs) {
    const TiXmlElement* e = find(outputIndex, std::to_string(o.uid));
    // Pixel format and size apply to images only, so a value output shows "-" in both columns.
    bool image = o.type == asm_::IOType::Image;
    outputs.add({o.identifier, std::to_string(o.uid), asm_::ioTypeName(o.type),
                 channelsOf(e ? e->FirstChildElement("outputgui") : nullptr),
                 image ? pixelFormatName(o.format) : "-", sizeOf(o)});
  }
  outputs.print(out, "    ");
  const TiXmlElement* presets = g ? g->FirstChildElement("mvnpresets") : nullptr;
  // Tests for a first preset and not just for the list, so an empty list prints no heading.
  if (presets && presets->FirstChildElement("mvnpreset")) {
    out << "  presets\n";
    TextTable table({"label", "values"});
    for (const TiXmlElement* p = presets->FirstChildElement("mvnpreset"); p; p = p->NextSiblingElement("mvnpreset")) {
      // Counts the elements themselves and does not rely on a "count" attribute in the
      // description.
      size_t count = 0;
      for (const TiXmlElement* v = p->FirstChildElement("presetinput"); v; v = v->NextSiblingElement("presetinput"))
        ++count;
      table.add({attribute(p, "label"), std::to_string(count)});
    }
    table.print(out, "    ");
  }
}

}  // namespace

bool describeArchive(const std::string& archiveBytes, std::ostream& out, std::string& error) {
  asm_::Archive archive;
  if (!asm_::readArchive(archiveBytes.data(), archiveBytes.size(), archive, error)) {
    // The reader has already put its reason in error; this puts the context in front of it. The
    // two checks below build their messages the same way, with the entry's name added.
    error = "not a readable archive: " + error;
    return false;
  }
  asm_::Assembly assembly;
  if (!asm_::decodeAssembly(archive.assembly.data.data(), archive.assembly.data.size(), assembly, error)) {
    error = "damaged assembly '" + archive.assembly.name + "': " + error;
    return false;
  }
  TiXmlDocument description;
  description.Parse(archive.description.data.c_str());
  const TiXmlElement* root = description.RootElement();
  // The order of the tests matters: root is null when the text has no element, so it must be
  // checked before Value() is called.
  if (description.Error() || !root || std::string(root->Value()) != "mvndescription") {
    error = "damaged description '" + archive.description.name + "': " +
            (description.Error() ? description.ErrorDesc() : "no \"mvndescription\" element");
    return false;
  }
  std::ostringstream text;
  // The first number comes from the assembly and asmuid from the description, so a pair that does
  // not belong together shows up here.
  text << "package " << assembly.packageUid << "  (description asmuid " << orDash(attribute(root, "asmuid")) << ", "
       << assembly.graphs.size() << " graph" << (assembly.graphs.size() == 1 ? "" : "s") << ")\n";
  const ElementIndex graphs = indexBy(root->FirstChildElement("graphs"), "graph", "pkgurl");
  for (const auto& graph : assembly.graphs) describeGraph(graph, root, graphs, text);
  if (!archive.extras.empty()) {
    text << "files\n";
    TextTable files({"name", "bytes"});
    for (const auto& file : archive.extras) files.add({file.name, std::to_string(file.data.size())});
    files.print(text, "    ");
  }
  out << text.str();
  return true;
}

}  // namespace mvn::mvnar
