// The older generation's graph node "morvane": an inert holder of the attribute values saved in old
// scenes, so that they open intact and can be converted.
#pragma once

#include <maya/MPxNode.h>
#include <maya/MTypeId.h>

namespace Qor {
namespace Maya {
namespace Reflection {

class GraphNode : public MPxNode {
 public:
  static const MTypeId id;
  static const char* const typeName;

  static void* creator();
  static MStatus initialize();
};

}  // namespace Reflection
}  // namespace Maya
}  // namespace Qor
