/*
 * Fills the 16 value bytes of an input state, either from the input's description or from a live
 * input instance. Numerical values are copied in as raw components; images and strings go to a
 * vector supplied by the caller, and the state keeps their position in it. Flags are left alone,
 * so a hint set earlier survives a new value.
 */
#include "details/detailsinputstate.h"

#include "details/detailsassert.h"
#include "morvane/framework/input.h"
#include "morvane/framework/inputimage.h"

#include <cstring>

namespace MorvaneAir {
namespace Details {

namespace {

// UTF-8 text to 0-terminated code points; a lead byte of 0xC0 or more takes up to three continuation
// bytes while they lie inside the text, other bytes are taken as they are.
std::shared_ptr<InputString> decodeCodePoints(const string& text) {
  auto codePoints = makeShared<InputString>();
  codePoints->reserve(text.size() + 1);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size;) {
    const unsigned char lead = bytes[i++];
    if (lead < 0xC0) {
      codePoints->push_back(lead);
      continue;
    }
    const int continuations = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    // The mask keeps the payload bits of the lead byte. For E2 82 AC there are two continuations,
    // 0x3F >> 2 is 0x0F and the lead gives 2; the next bytes make it 0x82 and then 0x20AC.
    UInt codePoint = lead & (0x3Fu >> continuations);
    for (int c = 0; c < continuations && i < size; ++c) codePoint = (codePoint << 6) | (bytes[i++] & 0x3Fu);
    codePoints->push_back(codePoint);
  }
  codePoints->push_back(0);
  return codePoints;
}

}  // namespace

std::int64_t InputState::getIndex() const {
  std::int64_t index;
  std::memcpy(&index, mValue, sizeof(index));
  return index;
}

void InputState::setIndex(std::int64_t index) { std::memcpy(mValue, &index, sizeof(index)); }

void InputState::initValue(const InputDescBase& desc) {
  MORVANE_ASSERT(getType()==desc.mType);
  // Clearing all 16 bytes first leaves no stale bytes behind a value shorter than that, such as a
  // single 4-byte component.
  std::memset(mValue, 0, sizeof(mValue));
  if (isImage() || isString()) {
    setIndex(NoValue);
  } else if (desc.mType == MorvaneIOType_Integer2 && desc.mIdentifier == "$outputsize") {
    const int unset[2] = {-1, -1};
    std::memcpy(mValue, unset, sizeof(unset));
  } else {
    std::memcpy(mValue, desc.rawDefault(), componentCount(desc.mType) * 4);
  }
}

void InputState::fillValue(const InputInstanceBase* inst, InputImagePtrs& images, InputStringPtrs& strings) {
  MORVANE_ASSERT(getType()==inst->mDesc.mType);
  std::memset(mValue, 0, sizeof(mValue));
  if (isImage()) {
    const auto& image = static_cast<const InputInstanceImage*>(inst)->getImage();
    if (image) {
      images.push_back(image);
      // The index is valid for the vector passed in and must be translated when the value moves to
      // another container, as GraphState::apply() does.
      setIndex(static_cast<std::int64_t>(images.size() - 1));
    } else {
      setIndex(NoValue);
    }
  } else if (isString()) {
    // An empty text still adds an entry, holding just the terminating 0, so a string state filled
    // here has an index and not NoValue.
    strings.push_back(decodeCodePoints(static_cast<const InputInstanceString*>(inst)->getValue()));
    setIndex(static_cast<std::int64_t>(strings.size() - 1));
  } else {
    const auto* numerical = static_cast<const InputInstanceNumericalBase*>(inst);
    std::memcpy(mValue, numerical->rawValue(), numerical->rawSize());
  }
}

}  // namespace Details
}  // namespace MorvaneAir
