/*
 * Turns one input element into a typed description. parseInput() lets the numeric type choose the
 * concrete class, whose default value and widget limits are read at once, and then fills in the
 * fields shared by all types. After that it links the input with the outputs it alters, writing to
 * both the input and the graph, and finishes with the GUI settings or their substitutes.
 */
#include "inputparser.h"

#include "channels.h"
#include "textconversion.h"
#include "xmlattributes.h"

#include <algorithm>
#include <cstring>

namespace MorvaneAir {

namespace {

// The position in this array is cast straight to GuiWidget, so the texts must keep the enum's
// order.
const char* const GuiWidgetTexts[] = {"", "slider", "angle", "color", "togglebutton", "combobox", "image"};

// The search starts at 1, so empty text matches nothing and gives GuiWidget_None, as does an
// unknown name.
GuiWidget widgetFromText(const char* text) {
  for (unsigned i = 1; i < sizeof(GuiWidgetTexts) / sizeof(GuiWidgetTexts[0]); ++i)
    if (std::strcmp(GuiWidgetTexts[i], text) == 0) return static_cast<GuiWidget>(i);
  return GuiWidget_None;
}

// Absent attributes read as 0 here, not as the description's defaults.
template <typename T> T readAttributeValue(const TiXmlElement& element, const char* name) {
  return TextConversion::readValue<T>(attributeOrEmpty(element, name));
}

// Limits, combo items and labels come from the first child of inputgui, whatever that child is
// called. Without such a child those fields stay as the description's constructor left them.
template <typename T> UniquePtr<InputDescBase> parseNumerical(const TiXmlElement& element) {
  auto desc = makeUnique<InputDescNumerical<T>>();
  desc->mDefault = readAttributeValue<T>(element, "default");
  const TiXmlElement* gui = element.FirstChildElement("inputgui");
  const TiXmlElement* widget = gui != nullptr ? gui->FirstChildElement() : nullptr;
  if (widget != nullptr) {
    desc->mMax = readAttributeValue<T>(*widget, "max");
    desc->mMin = readAttributeValue<T>(*widget, "min");
    desc->mStep = readAttributeValue<float>(*widget, "step");
    desc->mClamp = attributeIs(*widget, "clamp", "on");
    for (const TiXmlElement* item = widget->FirstChildElement("guicomboboxitem"); item != nullptr;
         item = item->NextSiblingElement("guicomboboxitem"))
      desc->mComboItems.emplace_back(readAttributeValue<T>(*item, "value"), attributeText(*item, "text"));
    static const char* const labelNames[4] = {"label0", "label1", "label2", "label3"};
    vector<string> labels(4);
    // Ends up one past the last non-empty label, so gaps before it survive: with just label0 and
    // label2 set, size is 3 and the middle label stays empty. With no labels the list is empty.
    std::size_t size = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      labels[i] = attributeText(*widget, labelNames[i]);
      if (!labels[i].empty()) size = i + 1;
    }
    labels.resize(size);
    desc->mComponentLabels = std::move(labels);
  }
  return desc;
}

// Fills in the type-specific part alone; parseInput() adds the rest and passes a null result on to
// its caller.
UniquePtr<InputDescBase> makeDescription(int type, const TiXmlElement& element) {
  switch (type) {
    case MorvaneIOType_Float: return parseNumerical<float>(element);
    case MorvaneIOType_Float2: return parseNumerical<Math::Vector2<float>>(element);
    case MorvaneIOType_Float3: return parseNumerical<Math::Vector3<float>>(element);
    case MorvaneIOType_Float4: return parseNumerical<Math::Vector4<float>>(element);
    case MorvaneIOType_Integer: return parseNumerical<int>(element);
    case MorvaneIOType_Integer2: return parseNumerical<Math::Vector2<int>>(element);
    case MorvaneIOType_Integer3: return parseNumerical<Math::Vector3<int>>(element);
    case MorvaneIOType_Integer4: return parseNumerical<Math::Vector4<int>>(element);
    case MorvaneIOType_Image: return makeUnique<InputDescImage>();
    case MorvaneIOType_String: {
      auto desc = makeUnique<InputDescString>();
      desc->mDefault = attributeText(element, "default");
      return desc;
    }
    default: return nullptr;
  }
}

// Links the input and its outputs in both directions, so that either side can be followed to the
// other. Without the attribute nothing is linked.
void readAlteredOutputs(const TiXmlElement& element, InputDescBase& desc, GraphDesc& graph) {
  const char* text = element.Attribute("alteroutputs");
  if (text == nullptr) return;
  for (const string& piece : TextConversion::split(text)) {
    UInt uid = 0;
    if (!TextConversion::tryReadNumber(piece.c_str(), uid)) continue;  // empty or not a number
    const std::size_t index = graph.findOutput(uid);
    // findOutput() reports an unknown uid as the number of outputs; such a uid is left out on both
    // sides.
    if (index == graph.mOutputs.size()) continue;
    desc.mAffectedOutputUids.push_back(uid);
    graph.mOutputs[index].mAffectingInputUids.push_back(desc.mUid);
  }
  // The input's list ends up in uid order whatever the attribute's order, while each output's list
  // keeps the order in which inputs were parsed.
  std::sort(desc.mAffectedOutputUids.begin(), desc.mAffectedOutputUids.end());
}

void readGui(const TiXmlElement& gui, InputDescBase& desc) {
  desc.mLabel = attributeText(gui, "label");
  const char* showAs = gui.Attribute("showas");
  // Without showas, images are pins and other inputs are not. Any text other than "pin" turns the
  // pin off, even for an image.
  desc.mShownAsPin = showAs != nullptr ? std::strcmp(showAs, "pin") == 0 : desc.isImage();
  desc.mVisibleIf = attributeText(gui, "visibleif");
  parseChannels(gui, desc.mChannelNames, desc.mChannelUses);
  desc.mWidget = widgetFromText(attributeOrEmpty(gui, "widget"));
  if (desc.isImage()) {
    if (const TiXmlElement* guiImage = gui.FirstChildElement("guiimage")) {
      auto& image = static_cast<InputDescImage&>(desc);
      image.mColorImage = attributeIs(*guiImage, "colortype", "color");
      image.mFloatImage = attributeIs(*guiImage, "format", "float");
      // Channels given on inputgui win; those on guiimage are a fallback for when it names none.
      if (desc.mChannelNames.empty()) parseChannels(*guiImage, desc.mChannelNames, desc.mChannelUses);
    }
  }
  desc.mGuiGroup = attributeText(gui, "group");
  desc.mDescriptionText = attributeText(gui, "description");
}

}  // namespace

UniquePtr<InputDescBase> parseInput(const TiXmlElement& element, GraphDesc& graph) {
  const char* typeText = element.Attribute("type");
  const int type = typeText != nullptr ? TextConversion::readNumber<int>(typeText) : -1;
  UniquePtr<InputDescBase> desc = makeDescription(type, element);
  if (!desc) return nullptr;

  desc->mType = static_cast<MorvaneIOType>(type);
  desc->mIdentifier = attributeText(element, "identifier");
  // The empty test has to come first, as there is no first character to look at in an empty
  // identifier.
  desc->mIsSystemInput = !desc->mIdentifier.empty() && desc->mIdentifier[0] == '$';
  desc->mUid = TextConversion::readNumber<UInt>(element.Attribute("uid"));
  desc->mUserTag = attributeText(element, "usertag");
  // Needs mUid to be set already, because that is the value written into the outputs' lists.
  readAlteredOutputs(element, *desc, graph);

  if (const TiXmlElement* gui = element.FirstChildElement("inputgui")) {
    readGui(*gui, *desc);
  } else {
    // With no GUI element the identifier serves as the label, and even an image is not a pin,
    // unlike the default in readGui().
    desc->mLabel = desc->mIdentifier;
    desc->mWidget = GuiWidget_None;
    desc->mShownAsPin = false;
  }
  return desc;
}

}  // namespace MorvaneAir
