/*
 * Connects interface controls to attribute values by building getAttr and setAttr commands and
 * running them in the session. A control supplies its kind, its plug name and any enumerated
 * items, and the plug is looked up again on each call, since it may have gone in the meantime.
 * canBind checks that kind and attribute suit each other; shownValue then feeds both the printed
 * text and the colour query, while entered values and colour edits end in setPlug. Colours are
 * held in the plug as RGB, so HSV exists only in conversion on the way in or out.
 */
#include "commands/boundcontrols.h"

#include "commands/helpers.h"
#include "dg/plugs.h"
#include "scene/mawriter.h"
#include "system/session.h"

#include <maya/MFnData.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace mimpl {

namespace {

// The component count matters because one numeric leaf can hold several numbers, which a single
// slider or menu cannot show.
bool isScalar(const Attribute& a) { return a.isNumericLeaf() && !a.array && numericComponents(a.numericType) == 1; }

// minChildren must be at least 1 to keep out attributes without children, because all_of is true
// for an empty list.
bool isNumericCompound(const Attribute& a, size_t minChildren, size_t maxChildren) {
  return !a.array && a.children.size() >= minChildren && a.children.size() <= maxChildren &&
         std::all_of(a.children.begin(), a.children.end(), [](auto& c) { return c->isNumericLeaf(); });
}

// What keeps a control of `kind` from showing the attribute, in Maya's words; empty when it can.
std::string typeFault(const std::string& kind, const Attribute& a) {
  if (kind == "attrColorSliderGrp")
    return a.usedAsColor && isNumericCompound(a, 3, 3) ? "" : "is invalid or is not designated 'usedAsColor'";
  if (kind == "attrFieldSliderGrp") return isScalar(a) ? "" : "is not a numeric attribute";
  if (kind == "attrFieldGrp")
    return (a.isNumericLeaf() && !a.array) || isNumericCompound(a, 2, 4) ? "" : "is not a numeric attribute";
  if (kind == "attrEnumOptionMenuGrp")
    return isScalar(a) && numericTypeIsIntegral(a.numericType) ? "" : "is not an enumerated or integer attribute";
  // Kinds without a rule above accept any attribute that exists.
  return "";
}

// The -enumeratedItem pairs of an enumerated control: value, label, value, label...
std::vector<std::string> enumeratedItems(const UiElement& control) {
  auto it = control.values.find("enumeratedItem");
  return it == control.values.end() ? std::vector<std::string>{} : it->second.asStrings();
}

// The plug's value as getAttr gives it; None when the plug has gone or holds no data (a message).
mel::Value plugValue(const std::string& plug) {
  PlugRef ref;
  mel::Value value;
  // The order counts: ref is read only once findPlug has filled it, and message attributes are
  // turned away before getAttr runs, as they have no value to give.
  if (!findPlug(plug, ref, false) || ref.attribute()->kind == AttrKind::Message ||
      !Session::get().execute("getAttr " + melQuote(plug) + ";", &value, false))
    return mel::Value{};
  return value;
}

// All components go into one command, such as setAttr "n.color" 1 0 0.5, so a colour is set in a
// single step and not channel by channel.
bool setPlug(const std::string& plug, const std::vector<double>& numbers) {
  std::string text = "setAttr " + melQuote(plug);
  for (double n : numbers) text += " " + mel::formatFloat(n);
  return Session::get().execute(text + ";");
}

// A number as a user types it into a field, or a check box's state.
bool readNumber(const std::string& text, double& value) {
  for (const char* on : {"true", "on", "yes"})
    if (text == on) return (value = 1), true;
  for (const char* off : {"false", "off", "no"})
    if (text == off) return (value = 0), true;
  // The whole text must be a number: "12abc" stops after 2 of 5 characters and is refused, and so
  // is empty text. The words above match in lower case only.
  size_t used = mel::parseLeadingNumber(text, value);
  return used > 0 && used == text.size();
}

// A number as a field shows it: a value that a float attribute holds in the fewest digits that give it
// back (0.3, not 0.3000000119), others as MEL prints them.
std::string shownNumber(double number) {
  // Tests whether the number survives a trip through float. 0.3000000119 read from a float
  // attribute does and prints as 0.3; a double 0.3 does not, nor does NaN, and both go to
  // formatFloat.
  float single = static_cast<float>(number);
  if (static_cast<double>(single) != number) return mel::formatFloat(number);
  char text[32];
  auto [end, fault] = std::to_chars(text, text + sizeof text, single);
  return fault == std::errc() ? std::string(text, end) : mel::formatFloat(number);
}

// Hue is in degrees from 0 up to 360, saturation and value are fractions for channels from 0 to 1.
// For (1, 0, 0.5) red is highest, hue is -0.5 * 60 = -30, wrapped to 330, giving {330, 1, 1}.
// Greys get hue 0, and black gets saturation 0 to avoid dividing by zero.
std::vector<double> rgbToHsv(double r, double g, double b) {
  double high = std::max({r, g, b}), low = std::min({r, g, b}), range = high - low;
  double hue = 0;
  if (range > 0) {
    if (high == r) hue = std::fmod((g - b) / range, 6.0);
    else if (high == g) hue = (b - r) / range + 2;
    else hue = (r - g) / range + 4;
    hue *= 60;
    if (hue < 0) hue += 360;
  }
  return {hue, high > 0 ? range / high : 0, high};
}

// Reverses rgbToHsv, with any finite hue wrapped into six sectors of 60 degrees. {330, 1, 1} has
// chroma 1, sector 5.5, x 0.5 and m 0, so the last case gives (1, 0, 0.5).
std::vector<double> hsvToRgb(double h, double s, double v) {
  double chroma = v * s, sector = std::fmod(h / 60.0, 6.0);
  if (sector < 0) sector += 6;
  double x = chroma * (1 - std::fabs(std::fmod(sector, 2.0) - 1)), m = v - chroma;
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(sector)) {
    case 0: r = chroma, g = x; break;
    case 1: r = x, g = chroma; break;
    case 2: g = chroma, b = x; break;
    case 3: g = x, b = chroma; break;
    case 4: r = x, b = chroma; break;
    default: r = chroma, b = x; break;
  }
  return {r + m, g + m, b + m};
}

}  // namespace

std::string boundPlug(const UiElement& control) {
  auto it = control.values.find("attribute");
  return it == control.values.end() ? "" : it->second.asString();
}

bool canBind(const std::string& kind, const std::string& plug) {
  Session& session = Session::get();
  PlugRef ref;
  if (!findPlug(plug, ref, false)) {
    session.log.error(kind + ": No object matches name: " + plug);
    return false;
  }
  std::string fault = typeFault(kind, *ref.attribute());
  if (!fault.empty()) session.log.error(kind + ": Attribute '" + plug + "' " + fault + ".");
  return fault.empty();
}

mel::Value shownValue(const UiElement& control) {
  std::string plug = boundPlug(control);
  if (plug.empty()) return mel::Value{};
  mel::Value value = plugValue(plug);
  if (control.kind != "attrEnumOptionMenuGrp" || !value.isNumber()) return value;
  std::vector<std::string> items = enumeratedItems(control);
  // Items come in pairs, so k + 1 < size also drops a value left without a label. A number that
  // matches no item is shown as it is.
  for (size_t k = 0; k + 1 < items.size(); k += 2)
    if (std::atoll(items[k].c_str()) == value.asInt()) return mel::Value::ofString(items[k + 1]);
  return value;
}

std::string bindingText(const UiElement& control) {
  std::string plug = boundPlug(control);
  if (plug.empty()) return "";
  PlugRef ref;
  // Checked here because shownValue returns None both for a plug that has gone and for one without
  // data, and the two print differently.
  if (!findPlug(plug, ref, false)) return " [" + plug + ": not found]";
  mel::Value value = shownValue(control);
  if (value.type == mel::Type::None) return " [" + plug + "]";
  if (value.type == mel::Type::String) return " [" + plug + " = " + melQuote(value.s) + "]";
  std::string text;
  std::vector<double> numbers = value.type == mel::Type::FloatArray ? value.fa : std::vector<double>{value.asFloat()};
  for (double number : numbers) text += (text.empty() ? "" : " ") + shownNumber(number);
  return " [" + plug + " = " + text + "]";
}

bool enterValue(const UiElement& control, const std::vector<std::string>& values) {
  Session& session = Session::get();
  std::string plug = boundPlug(control);
  PlugRef ref;
  if (!findPlug(plug, ref)) return false;
  const Attribute& attribute = *ref.attribute();
  if (attribute.kind == AttrKind::Typed && attribute.dataType == MFnData::kString && values.size() == 1)
    return session.execute("setAttr " + melQuote(plug) + " -type \"string\" " + melQuote(values[0]) + ";");
  if (control.kind == "attrEnumOptionMenuGrp" && values.size() == 1) {
    std::vector<std::string> items = enumeratedItems(control);
    // The reverse of the lookup in shownValue: the entry is a label, and the first item bearing it
    // supplies the number to set.
    for (size_t k = 0; k + 1 < items.size(); k += 2)
      if (items[k + 1] == values[0]) return setPlug(plug, {std::atof(items[k].c_str())});
    session.log.error(control.kind + ": '" + control.name + "' has no item '" + values[0] + "'.");
    return false;
  }
  std::vector<PlugAddr> leaves;
  numericLeaves(ref.addr(), leaves);
  // The count must match exactly: a compound with three numeric leaves takes three values. The
  // empty test also refuses a plug without numeric leaves when no values are given.
  if (leaves.empty() || leaves.size() != values.size()) {
    session.log.error(control.kind + ": '" + control.name + "' shows " + plugFullName(ref.addr(), true) + ", which takes " +
                      std::to_string(leaves.size()) + " value(s); " + std::to_string(values.size()) + " given.");
    return false;
  }
  // Everything is parsed before anything is set, so a bad third value leaves the first two
  // components of the plug unchanged.
  std::vector<double> numbers(values.size());
  for (size_t k = 0; k < values.size(); ++k) {
    if (!readNumber(values[k], numbers[k])) {
      session.log.error(control.kind + ": '" + values[k] + "' is not a number.");
      return false;
    }
  }
  return setPlug(plug, numbers);
}

bool queryColor(const UiElement& control, const std::string& flag, mel::Value& out) {
  if (boundPlug(control).empty() || (flag != "rgbValue" && flag != "hsvValue")) return false;
  mel::Value value = shownValue(control);
  std::vector<double> rgb = value.fa;
  // A value without exactly three components is reported as black, and the query still succeeds.
  if (rgb.size() != 3) rgb.assign(3, 0.0);
  out = mel::Value::ofFloatArray(flag == "rgbValue" ? rgb : rgbToHsv(rgb[0], rgb[1], rgb[2]));
  return true;
}

bool editColor(const UiElement& control, const std::string& flag, const std::vector<double>& components) {
  if (boundPlug(control).empty() || components.size() != 3) return false;
  if (flag == "rgbValue") return setPlug(boundPlug(control), components);
  // Hue is expected in degrees, as queryColor returns it.
  if (flag == "hsvValue") return setPlug(boundPlug(control), hsvToRgb(components[0], components[1], components[2]));
  return false;
}

}  // namespace mimpl
