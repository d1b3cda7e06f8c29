/*
 * Turns a compiled package description into XML text. writeDescription builds a TinyXML tree from
 * the root down, with the global inputs first and then each graph with its outputs, inputs, groups
 * and presets, and prints it at the end. Each helper appends to the parent it is given, so the
 * order of calls is the order of elements in the text. Every "count" is taken from the vector that
 * is written right after it, which keeps the two in step.
 */
#include "mvnar/description_writer.h"

#include <tinyxml.h>

#include "mvnar/value_text.h"

namespace mvn::mvnar {

using asm_::IOType;

namespace {

// LinkEndChild hands ownership of the new element to the parent, so nothing here is deleted by
// hand and the returned pointer stays valid as long as the document does.
TiXmlElement* child(TiXmlNode* parent, const char* name) {
  return parent->LinkEndChild(new TiXmlElement(name))->ToElement();
}

// For optional attributes: an empty value leaves the attribute out. Those that should appear even
// when empty, such as an input's "label", call SetAttribute directly.
void setIfAny(TiXmlElement* element, const char* name, const std::string& value) {
  if (!value.empty()) element->SetAttribute(name, value);
}

void setCount(TiXmlElement* element, size_t count) { element->SetAttribute("count", std::to_string(count)); }

// Uids 3 and 17 give "3,17". An empty list gives "", and writeInput still writes the attribute.
std::string joinUids(const std::vector<uint32_t>& uids) {
  std::string text;
  for (uint32_t uid : uids) text += (text.empty() ? "" : ",") + std::to_string(uid);
  return text;
}

void writeChannels(TiXmlElement* parent, const std::vector<std::string>& channels) {
  if (channels.empty()) return;
  TiXmlElement* list = child(parent, "channels");
  setCount(list, channels.size());
  for (const auto& name : channels) child(list, "channel")->SetAttribute("names", name);
}

// The widget element comes first in "inputgui": the framework reads the first child element.
void writeWidget(TiXmlElement* gui, const InputDescription& in) {
  const WidgetDescription& w = in.widgetDetails;
  // The widget's name becomes part of the element name: "slider" gives "guislider". Without a name
  // the element is "guiwidget", so the range and step are written in either case.
  TiXmlElement* widget = child(gui, ("gui" + (in.widget.empty() ? std::string("widget") : in.widget)).c_str());
  widget->SetAttribute("min", formatValue(w.min));
  widget->SetAttribute("max", formatValue(w.max));
  widget->SetAttribute("step", formatFloat(w.step));
  widget->SetAttribute("clamp", w.clamp ? "on" : "off");
  // A label keeps the number of its component when others are empty: with only the second one set,
  // the element gets "label1" and no "label0".
  for (size_t k = 0; k < w.componentLabels.size(); ++k)
    setIfAny(widget, ("label" + std::to_string(k)).c_str(), w.componentLabels[k]);
  for (const ComboItem& item : w.items) {
    TiXmlElement* e = child(widget, "guicomboboxitem");
    e->SetAttribute("value", formatValue(item.value));
    e->SetAttribute("text", item.text);
  }
}

void writeInput(TiXmlElement* parent, const InputDescription& in) {
  TiXmlElement* e = child(parent, "input");
  e->SetAttribute("identifier", in.identifier);
  e->SetAttribute("uid", std::to_string(in.uid));
  // The type is stored as the number of the enum value, so renumbering IOType would change what
  // existing descriptions mean. Outputs and preset entries depend on the same numbers.
  e->SetAttribute("type", std::to_string(static_cast<uint32_t>(in.type)));
  if (in.type != IOType::Image) e->SetAttribute("default", formatValue(in.defaultValue));
  e->SetAttribute("alteroutputs", joinUids(in.alterOutputs));
  setIfAny(e, "usertag", in.userTag);

  TiXmlElement* gui = child(e, "inputgui");
  gui->SetAttribute("label", in.label);
  setIfAny(gui, "group", in.group);
  setIfAny(gui, "description", in.description);
  setIfAny(gui, "widget", in.widget);
  setIfAny(gui, "visibleif", in.visibleIf);
  setIfAny(gui, "showas", in.showAs);
  // Must stay ahead of writeChannels, or the "channels" list would become the first child of
  // "inputgui" whenever an input has channels.
  if (asm_::isNumerical(in.type)) writeWidget(gui, in);
  if (in.type == IOType::Image) {
    TiXmlElement* image = child(gui, "guiimage");
    image->SetAttribute("colortype", in.imageColorType);
    image->SetAttribute("format", in.imageFormat);
  }
  writeChannels(gui, in.channels);
}

// Image sizes are written in pixels: relative ones as 256 scaled by their log2 offset.
uint32_t sizeText(bool relative, int32_t log2) {
  // 256 is 2 to the power 8, hence the 8: a relative offset of 1 gives 512 and one of -2 gives 64,
  // while an absolute log2 of 10 gives 1024. Exponents of 0 and below all give 1, which also keeps
  // the shift count from going negative.
  int32_t exponent = relative ? log2 + 8 : log2;
  return exponent <= 0 ? 1u : 1u << exponent;
}

void writeOutput(TiXmlElement* parent, const OutputDescription& out) {
  TiXmlElement* e = child(parent, "output");
  e->SetAttribute("identifier", out.identifier);
  e->SetAttribute("uid", std::to_string(out.uid));
  e->SetAttribute("type", std::to_string(static_cast<uint32_t>(out.type)));
  if (out.type == IOType::Image) {
    e->SetAttribute("format", std::to_string(out.format));
    e->SetAttribute("mipmaps", std::to_string(out.mipmaps));
    // Tells a reader how to take the width and height: 512 stands for an offset of 1 from the
    // output size with "yes", and for 512 real pixels with "no".
    e->SetAttribute("dynamicSize", out.relativeSize ? "yes" : "no");
    e->SetAttribute("width", std::to_string(sizeText(out.relativeSize, out.widthLog2)));
    e->SetAttribute("height", std::to_string(sizeText(out.relativeSize, out.heightLog2)));
  }
  setIfAny(e, "usertag", out.userTag);
  TiXmlElement* gui = child(e, "outputgui");
  gui->SetAttribute("label", out.label);
  setIfAny(gui, "group", out.group);
  setIfAny(gui, "visibleif", out.visibleIf);
  setIfAny(gui, "typegui", out.typeGui);
  writeChannels(gui, out.channels);
}

// Embedded presets, in the element and attribute order of preset files.
void writePresets(TiXmlElement* graph, const GraphDescription& g) {
  if (g.presets.empty()) return;
  TiXmlElement* list = child(graph, "mvnpresets");
  list->SetAttribute("formatversion", "1.1");
  setCount(list, g.presets.size());
  for (const PresetDescription& preset : g.presets) {
    TiXmlElement* p = child(list, "mvnpreset");
    // Every preset repeats the url of the graph it is embedded in, as it would in a file of its
    // own.
    p->SetAttribute("pkgurl", g.packageUrl);
    p->SetAttribute("label", preset.label);
    setIfAny(p, "description", preset.description);
    for (const PresetEntry& entry : preset.entries) {
      TiXmlElement* e = child(p, "presetinput");
      e->SetAttribute("identifier", entry.identifier);
      e->SetAttribute("uid", std::to_string(entry.uid));
      e->SetAttribute("type", std::to_string(static_cast<uint32_t>(entry.type)));
      // entry.value holds a file path for an image and value text for other types, so the
      // attribute name has to follow the type.
      e->SetAttribute(entry.type == IOType::Image ? "filepath" : "value", entry.value);
    }
  }
}

void writeGraph(TiXmlElement* parent, const GraphDescription& g) {
  TiXmlElement* e = child(parent, "graph");
  e->SetAttribute("pkgurl", g.packageUrl);
  e->SetAttribute("label", g.label);
  setIfAny(e, "description", g.description);
  setIfAny(e, "category", g.category);
  setIfAny(e, "keywords", g.keywords);
  setIfAny(e, "author", g.author);
  setIfAny(e, "authorurl", g.authorUrl);
  setIfAny(e, "usertag", g.userTag);
  setIfAny(e, "icon", g.icon);
  setIfAny(e, "physicalSize", g.physicalSize);

  // "outputs" and "inputs" are written even when empty, with a count of 0, whereas "guigroups" and
  // "mvnpresets" are left out when there is nothing to list.
  TiXmlElement* outputs = child(e, "outputs");
  setCount(outputs, g.outputs.size());
  for (const auto& out : g.outputs) writeOutput(outputs, out);
  TiXmlElement* inputs = child(e, "inputs");
  setCount(inputs, g.inputs.size());
  for (const auto& in : g.inputs) writeInput(inputs, in);
  if (!g.groups.empty()) {
    TiXmlElement* groups = child(e, "guigroups");
    setCount(groups, g.groups.size());
    for (const auto& [identifier, label] : g.groups) {
      TiXmlElement* group = child(groups, "guigroup");
      group->SetAttribute("identifier", identifier);
      group->SetAttribute("label", label);
    }
  }
  writePresets(e, g);
}

}  // namespace

std::string writeDescription(const PackageDescription& package) {
  TiXmlDocument document;
  document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  TiXmlElement* root = child(&document, "mvndescription");
  root->SetAttribute("asmuid", std::to_string(package.uid));
  // Without global inputs the whole "global" element is left out.
  if (!package.globalInputs.empty()) {
    TiXmlElement* inputs = child(child(root, "global"), "inputs");
    setCount(inputs, package.globalInputs.size());
    for (const auto& in : package.globalInputs) writeInput(inputs, in);
  }
  TiXmlElement* graphs = child(root, "graphs");
  setCount(graphs, package.graphs.size());
  for (const auto& graph : package.graphs) writeGraph(graphs, graph);
  TiXmlPrinter printer;
  // The indent has to be set before Accept, which walks the tree and produces the text in the
  // printer's memory.
  printer.SetIndent("  ");
  document.Accept(&printer);
  // The result is a string of its own, so it outlives both the printer and the document.
  return printer.Str();
}

}  // namespace mvn::mvnar
