/*
 * Builds an output description from one output element. The type is settled first, as it decides
 * which branch fills in the format, size and value kind: images read them from attributes, while
 * other types get fixed values. The GUI element comes last, because it can still change the value
 * kind of an integer.
 */
#include "outputparser.h"

#include "channels.h"
#include "textconversion.h"
#include "xmlattributes.h"

namespace MorvaneAir {

namespace {

// floor(log2(size)); 0 for 0 and 1.
int log2Floor(UInt size) {
  int halvings = 0;
  while (size > 1) {
    size /= 2;
    ++halvings;
  }
  return halvings;
}

}  // namespace

OutputDesc parseOutput(const TiXmlElement& element) {
  using TextConversion::readNumber;
  OutputDesc output;
  output.mUid = readNumber<UInt>(element.Attribute("uid"));
  output.mIdentifier = attributeText(element, "identifier");
  output.mFormat = readNumber<int>(element.Attribute("format"));
  const char* type = element.Attribute("type");
  // An output without a type counts as an image.
  output.mType = static_cast<MorvaneIOType>(type != nullptr ? readNumber<int>(type) : int(MorvaneIOType_Image));

  if (output.mType == MorvaneIOType_Image) {
    output.mMipmapCount = readNumber<UInt>(element.Attribute("mipmaps"));
    output.mSizeIsRelative = attributeIs(element, "dynamicSize", "yes");
    // Relative sizes are stored as an offset from 256, whose log2 is 8: a width of 512 gives 9 - 8
    // = 1, and 128 gives 7 - 8 = -1.
    const int relativeShift = output.mSizeIsRelative ? 8 : 0;
    output.mWidthLog2 = log2Floor(readNumber<UInt>(element.Attribute("width"))) - relativeShift;
    output.mHeightLog2 = log2Floor(readNumber<UInt>(element.Attribute("height"))) - relativeShift;
    output.mValueKind = 0;
  } else {
    output.mSizeIsRelative = false;
    output.mMipmapCount = 0;
    // Replaces the format read above, which has no meaning for a plain value.
    output.mFormat = -1;
    output.mWidthLog2 = 1;
    output.mHeightLog2 = 1;
    const bool integer = output.mType == MorvaneIOType_Integer || output.mType == MorvaneIOType_Integer2 ||
                         output.mType == MorvaneIOType_Integer3 || output.mType == MorvaneIOType_Integer4;
    // Kind 2 takes in everything that is neither an image nor an integer type.
    output.mValueKind = integer ? 1 : 2;
  }
  output.mUserTag = attributeText(element, "usertag");

  if (const TiXmlElement* gui = element.FirstChildElement("outputgui")) {
    output.mLabel = attributeText(*gui, "label");
    output.mVisibleIf = attributeText(*gui, "visibleif");
    output.mGroup = attributeText(*gui, "group");
    parseChannels(*gui, output.mChannelNames, output.mChannelUses);
    // Applies to the single integer alone; integer vectors keep kind 1 whatever typegui says.
    if (output.mType == MorvaneIOType_Integer && attributeIs(*gui, "typegui", "boolean")) output.mValueKind = 3;
  }
  return output;
}

}  // namespace MorvaneAir
