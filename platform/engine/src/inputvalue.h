// The value an engine input holds: a constant of its type, and for image inputs the copied pixels.
#pragma once

#include <memory>

#include "inputimage.h"
#include "mvn/asm/types.h"

namespace mvn::engine {

struct InputValue {
  asm_::Value value;
  std::shared_ptr<const InputImage> image;  // image inputs: null while unset
};

}  // namespace mvn::engine
