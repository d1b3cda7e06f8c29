/*
 * Prints a line naming the node when its render starts or completes; the null test comes first
 * because the name is read through MFnDependencyNode.
 */
#include "core/rendermessages.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>

namespace Qor {
namespace Maya {
namespace Core {

void showRenderingMessage(const MObject& node) {
  if (!node.isNull()) MGlobal::displayInfo("Morvane - Rendering " + MFnDependencyNode(node).name());
}

void showRenderCompletedMessage(const MObject& node) {
  if (!node.isNull()) MGlobal::displayInfo("Morvane - Render completed for " + MFnDependencyNode(node).name());
}

}  // namespace Core
}  // namespace Maya
}  // namespace Qor
