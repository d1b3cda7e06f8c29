// Whether an input reads the same in red, green and blue with an opaque alpha, so that an operation
// which keeps grey pixels grey can compute and store one plane instead of four.
#pragma once

#include "nodeimage.h"

namespace mvn::engine {

// Absent inputs read as grey (a default of equal channels and alpha 1), as do grayscale images and
// values with equal colour components and alpha 1.
inline bool readsAsGray(const NodeImage* image) {
  if (!image) return true;
  if (image->isValue()) {
    const auto& v = image->value;
    return v[0] == v[1] && v[1] == v[2] && v[3] == 1.f;
  }
  return image->channels == 1;
}

}  // namespace mvn::engine
