// The value of one input as the engine will hold it: type flags and 16 value bytes (numerical
// components, or an index into the owner's image or string container).
#pragma once

#include "morvane/framework/callbacks.h"
#include "morvane/framework/types.h"

#include <cstdint>
#include <memory>

namespace MorvaneAir {

class InputDescBase;
class InputInstanceBase;
class InputImage;

namespace Details {

// A string value: 32-bit code points, 0-terminated.
using InputString = vector<UInt>;
using InputImagePtrs = vector<std::shared_ptr<InputImage>>;
using InputStringPtrs = vector<std::shared_ptr<InputString>>;

class InputState {
public:
  static constexpr UInt Flag_Hint = 0x40000000u;  // announced to the engine as an input that changes again
  static constexpr UInt TypeMask = 0xFFu;
  static constexpr std::int64_t NoValue = -1;

  InputState() = default;
  explicit InputState(UInt type) : mFlags(type & TypeMask) {}

  UInt getType() const { return mFlags & TypeMask; }
  bool isImage() const { return getType() == MorvaneIOType_Image; }
  bool isString() const { return getType() == MorvaneIOType_String; }
  bool isHint() const { return (mFlags & Flag_Hint) != 0; }
  void setHint() { mFlags |= Flag_Hint; }

  // Index into the owner's image or string container; NoValue for none.
  std::int64_t getIndex() const;
  void setIndex(std::int64_t index);
  const void* rawValue() const { return mValue; }

  // Initial value from the description; "$outputsize" starts at (-1, -1) so that the first push sends it.
  void initValue(const InputDescBase& desc);
  // Current value of an input instance; image and string values are appended to the given vectors.
  void fillValue(const InputInstanceBase* inst, InputImagePtrs& images, InputStringPtrs& strings);

  UInt mFlags = 0;
  alignas(8) unsigned char mValue[16] = {};
};

}  // namespace Details
}  // namespace MorvaneAir
