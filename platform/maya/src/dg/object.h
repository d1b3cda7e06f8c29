#pragma once
// Base of everything an MObject can refer to.
#include <maya/MFn.h>

namespace mimpl {

struct Object {
  virtual ~Object();
  virtual MFn::Type apiType() const = 0;
  virtual bool hasFn(MFn::Type type) const;
};

}  // namespace mimpl
