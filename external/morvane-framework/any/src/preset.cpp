/*
 * Reads presets from XML and writes them back as text. In a standalone document each preset states
 * its own package and input types; in a graph description those facts come from the graph. Both
 * readers append to the caller's list and share Preset::parse(), which takes a null graph for the
 * standalone case. Writing goes straight to a stream through small helpers for escaping and
 * numbers.
 */
#include "morvane/framework/preset.h"

#include "morvane/framework/graph.h"
#include "textconversion.h"
#include "xmlattributes.h"
#include "xmldocument.h"

#include <tinyxml.h>

#include <charconv>

namespace MorvaneAir {

namespace {

// Escapes the characters that XML reserves, so a quote or ampersand in a label cannot break the
// attribute it is written into.
void writeEncoded(std::ostream& output, const string& text) {
  TIXML_STRING encoded;
  TiXmlBase::EncodeString(TIXML_STRING(text.data(), text.size()), &encoded);
  output << encoded;
}

// Decimal digits only, whatever locale the caller's stream carries.
template <typename Number> void writeNumber(std::ostream& output, Number value) {
  // Enough for any 64-bit integer, which needs at most 20 characters with its sign, so to_chars()
  // cannot run out of room.
  char digits[24];
  const std::to_chars_result written = std::to_chars(digits, digits + sizeof(digits), value);
  output.write(digits, written.ptr - digits);
}

void writeAttribute(std::ostream& output, const char* name, const string& value) {
  output << name << "=\"";
  writeEncoded(output, value);
  output << '"';
}

}  // namespace

// Appends to mInputValues without clearing it; both callers pass a preset they have just created.
// A given graph takes precedence over the element's own pkgurl, type and identifier.
void Preset::parse(const TiXmlElement& element, const GraphDesc* graph) {
  mPackageUrl = graph != nullptr ? graph->mPackageUrl : attributeText(element, "pkgurl");
  mLabel = attributeText(element, "label");
  mDescription = attributeText(element, "description");
  for (const TiXmlElement* input = element.FirstChildElement("presetinput"); input != nullptr;
       input = input->NextSiblingElement("presetinput")) {
    PresetInput entry;
    entry.mUid = TextConversion::readNumber<UInt>(input->Attribute("uid"));
    if (graph != nullptr) {
      const std::size_t index = graph->findInput(entry.mUid);
      // An entry whose uid the graph doesn't know is still kept, with the identifier and type that
      // PresetInput starts with.
      if (index < graph->mInputs.size()) {
        entry.mIdentifier = graph->mInputs[index]->mIdentifier;
        entry.mType = graph->mInputs[index]->mType;
      }
    } else {
      const char* type = input->Attribute("type");
      entry.mType = type != nullptr ? TextConversion::readNumber<UInt>(type) : PresetInput::UnknownType;
      entry.mIdentifier = attributeText(*input, "identifier");
    }
    // Has to wait until the type is settled, since the type decides which attribute holds the
    // value.
    entry.mValue = attributeText(*input, entry.mType == MorvaneIOType_Image ? "filepath" : "value");
    mInputValues.push_back(std::move(entry));
  }
}

// False means unreadable text, no mvnpresets root, or a root without any preset. Presets already
// in the list stay there.
bool parsePresets(Presets& presets, const string& xmlText) {
  TiXmlDocument document;
  if (!parseXmlText(document, xmlText)) return false;
  const TiXmlElement* root = document.FirstChildElement("mvnpresets");
  if (root == nullptr) return false;
  bool appended = false;
  for (const TiXmlElement* element = root->FirstChildElement("mvnpreset"); element != nullptr;
       element = element->NextSiblingElement("mvnpreset")) {
    presets.emplace_back();
    presets.back().parse(*element, nullptr);
    appended = true;
  }
  return appended;
}

void parseEmbeddedPresets(Presets& presets, const TiXmlElement& element, const GraphDesc& graph) {
  for (const TiXmlElement* preset = element.FirstChildElement("mvnpreset"); preset != nullptr;
       preset = preset->NextSiblingElement("mvnpreset")) {
    presets.emplace_back();
    presets.back().parse(*preset, &graph);
  }
}

// Writes identifier, uid and type for each input, which is what parse() reads when it has no graph
// to ask.
void writePreset(std::ostream& output, const Preset& preset) {
  output << " <mvnpreset ";
  writeAttribute(output, "pkgurl", preset.mPackageUrl);
  output << ' ';
  writeAttribute(output, "label", preset.mLabel);
  output << " >\n";
  for (const PresetInput& entry : preset.mInputValues) {
    output << "  <presetinput ";
    writeAttribute(output, "identifier", entry.mIdentifier);
    output << " uid=\"";
    writeNumber(output, entry.mUid);
    output << "\" type=\"";
    writeNumber(output, entry.mType);
    output << "\" ";
    // Must pick the attribute name by the same test as Preset::parse(), or the value would not be
    // read back.
    writeAttribute(output, entry.mType == MorvaneIOType_Image ? "filepath" : "value", entry.mValue);
    output << " />\n";
  }
  output << " </mvnpreset>\n";
}

// The count is for other readers: parsePresets() ignores it and walks the elements instead.
void writePresets(std::ostream& output, const Presets& presets) {
  output << "<mvnpresets formatversion=\"1.1\" count=\"";
  writeNumber(output, presets.size());
  output << "\" >\n";
  for (const Preset& preset : presets) writePreset(output, preset);
  output << "</mvnpresets>\n";
}

}  // namespace MorvaneAir
