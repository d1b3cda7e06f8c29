#pragma once
// A data object: the value of a typed attribute or a multi-component numeric value.
#include "dg/object.h"
#include "dg/value.h"

#include <vector>

namespace mimpl {

struct Data : Object {
  MFn::Type kind = MFn::kData;  // kStringData, kStringArrayData or kNumericData
  int numericType = 0;
  std::vector<double> numbers;
  Value value;  // Text or Texts for string data
  MFn::Type apiType() const override { return kind; }
  bool hasFn(MFn::Type type) const override { return type == kind || type == MFn::kData || type == MFn::kBase; }
};

}  // namespace mimpl
