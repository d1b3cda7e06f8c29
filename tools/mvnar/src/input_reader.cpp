/*
 * Turns the source entry of an input into an InputDescription, refusing fields that do not suit
 * its type. The type is read first, because the default, the widget and the limits are parsed or
 * checked against it. An assembly-only source stops after uid, type and default. Otherwise
 * numerical inputs go on to their widget details and image inputs to their colour type and format,
 * and a key meant for another kind of input is a fault rather than being ignored.
 */
#include <algorithm>

#include "graph_parts.h"
#include "mvnar/channel_usages.h"
#include "mvnar/value_reader.h"

namespace mvn::mvnar {

using asm_::IOType;

namespace {

// Which value types each widget can edit.
bool widgetFits(const std::string& widget, IOType type) {
  // An empty name means that no widget was chosen, which suits every type.
  if (widget.empty()) return true;
  if (widget == "slider") return asm_::isNumerical(type);
  if (widget == "angle") return type == IOType::Float;
  if (widget == "color") return type == IOType::Float3 || type == IOType::Float4;
  if (widget == "togglebutton" || widget == "combobox") return type == IOType::Int;
  if (widget == "image") return type == IOType::Image;
  return false;
}

// Kept apart from widgetFits so that an unknown name and a known widget on the wrong type get
// different messages. A new widget has to be added to both.
bool isWidgetName(const std::string& widget) {
  static const char* names[] = {"", "slider", "angle", "color", "togglebutton", "combobox", "image"};
  return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return widget == n; });
}

// The list of choices is built while comparing, so it is complete when nothing matched. The
// function has no return after fail and so relies on fail not returning.
std::string oneOf(const SourceNode& node, std::initializer_list<const char*> allowed) {
  std::string text = node.string();
  std::string list;
  for (const char* a : allowed) {
    if (text == a) return text;
    list += (list.empty() ? "'" : ", '") + std::string(a) + "'";
  }
  node.fail("'" + text + "' is not one of " + list);
}

void readWidgetDetails(InputDescription& in, const SourceNode& source) {
  WidgetDescription& w = in.widgetDetails;
  bool isFloat = asm_::isFloatKind(in.type);
  // Without keys in the source the range is 0 to 1, with a step of 0.01 for float types and 1 for
  // the others.
  w.min = zeroValue(in.type);
  w.max = isFloat ? asm_::Value::floats(in.type, 1.f, 1.f, 1.f, 1.f) : asm_::Value::ints(in.type, 1, 1, 1, 1);
  w.step = isFloat ? 0.01f : 1.f;
  if (auto min = source.find("min")) w.min = readValue(*min, in.type);
  if (auto max = source.find("max")) w.max = readValue(*max, in.type);
  if (auto step = source.find("step")) {
    w.step = static_cast<float>(step->number());
    // The test is made after narrowing to float, so a step like 1e-50, which becomes 0, is
    // refused, and so is NaN.
    if (!(w.step > 0.f)) step->fail("step must be greater than 0");
  }
  if (auto clamp = source.find("clamp")) w.clamp = clamp->boolean();
  if (auto items = source.find("items")) {
    // This relies on readInput having settled the widget before the call. Since a combobox fits
    // only Int, the item values are read as Int.
    if (in.widget != "combobox") items->fail("items need the widget 'combobox'");
    for (const SourceNode& item : items->elements()) {
      item.allowKeys({"value", "text"});
      w.items.push_back({readValue(item.member("value"), in.type), item.member("text").string()});
    }
  }
  if (auto labels = source.find("labels")) {
    auto texts = labels->elements();
    // The limit keeps the index into componentLabels within 0 to 3.
    if (texts.size() > 4) labels->fail("at most 4 component labels");
    for (size_t k = 0; k < texts.size(); ++k) w.componentLabels[k] = texts[k].string();
  }
}

}  // namespace

std::vector<std::string> readChannels(const SourceNode& source) {
  // A lone string is treated as an array of one, so both forms take the same path. Order and
  // repeated names are kept.
  std::vector<SourceNode> names = source.isArray() ? source.elements() : std::vector<SourceNode>{source};
  std::vector<std::string> channels;
  for (const SourceNode& name : names) {
    std::string usage = name.string();
    if (!isChannelUsage(usage)) name.fail("unknown channel usage '" + usage + "'");
    channels.push_back(usage);
  }
  return channels;
}

InputDescription readInput(GraphScope& scope, const std::string& identifier, const SourceNode& source) {
  bool assemblyOnly = scope.package.assemblyOnly;
  if (assemblyOnly)
    source.allowKeys({"uid", "type", "default"});
  else
    source.allowKeys({"type", "default", "label", "description", "group", "widget", "visibleif", "showas", "min",
                      "max", "step", "clamp", "items", "labels", "colortype", "format", "channels", "usertag"});
  InputDescription in;
  in.identifier = identifier;
  SourceNode type = source.member("type");
  if (!asm_::parseIOTypeName(type.string(), in.type)) type.fail("unknown type '" + type.string() + "'");
  in.uid = scope.assignUid(source, "input", identifier);
  if (auto def = source.find("default")) {
    if (in.type == IOType::Image) def->fail("an image input has no default value");
    in.defaultValue = readValue(*def, in.type);
  } else {
    // Image inputs end up here as well, since a default for them is refused above.
    in.defaultValue = zeroValue(in.type);
  }
  if (assemblyOnly) return in;

  in.label = source.stringOr("label", identifier);
  in.description = source.stringOr("description", "");
  in.visibleIf = source.stringOr("visibleif", "");
  in.userTag = source.stringOr("usertag", "");
  if (auto group = source.find("group")) {
    in.group = group->string();
    // The description keeps the group's identifier; its label is looked up only to prove that the
    // group was declared.
    if (!scope.findGroupLabel(in.group)) group->fail("unknown group '" + in.group + "'");
  }
  // An image input gets its widget without asking; other types stay without one unless the source
  // names it.
  in.widget = in.type == IOType::Image ? "image" : "";
  if (auto widget = source.find("widget")) {
    in.widget = widget->string();
    if (!isWidgetName(in.widget)) widget->fail("unknown widget '" + in.widget + "'");
    if (!widgetFits(in.widget, in.type))
      widget->fail("widget '" + in.widget + "' cannot edit an input of type " + asm_::ioTypeName(in.type));
  }
  if (auto showAs = source.find("showas")) in.showAs = oneOf(*showAs, {"pin", "parameter"});
  if (auto channels = source.find("channels")) in.channels = readChannels(*channels);

  if (asm_::isNumerical(in.type)) {
    readWidgetDetails(in, source);
  } else {
    // Strings and images reach this branch. The first of these keys that is present is reported.
    for (const char* key : {"min", "max", "step", "clamp", "items", "labels"})
      if (source.find(key)) source.failKey(key, std::string("'") + key + "' needs a numerical input");
  }
  if (in.type == IOType::Image) {
    // These defaults hold when the source leaves out "colortype" or "format"; for other types the
    // two keys are refused below.
    in.imageColorType = "color";
    in.imageFormat = "integer";
    if (auto color = source.find("colortype")) in.imageColorType = oneOf(*color, {"color", "grayscale"});
    if (auto format = source.find("format")) in.imageFormat = oneOf(*format, {"integer", "float"});
  } else {
    for (const char* key : {"colortype", "format"})
      if (source.find(key)) source.failKey(key, std::string("'") + key + "' needs an image input");
  }
  return in;
}

}  // namespace mvn::mvnar
