// The older generation's output texture node "morvaneOutput": an inert holder of its saved values and
// connections, replaced by the current output node during conversion.
#pragma once

#include <maya/MPxNode.h>
#include <maya/MTypeId.h>

namespace Qor {
namespace Maya {
namespace Reflection {

class OutputNode : public MPxNode {
 public:
  static const MTypeId id;
  static const char* const typeName;

  static void* creator();
  static MStatus initialize();
};

}  // namespace Reflection
}  // namespace Maya
}  // namespace Qor
