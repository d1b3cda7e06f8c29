// Messages shown while graph nodes render.
#pragma once

#include <maya/MObject.h>

namespace Qor {
namespace Maya {
namespace Core {

// "Morvane - Rendering <node>"; nothing for a null node.
void showRenderingMessage(const MObject& node);
// "Morvane - Render completed for <node>"; nothing for a null node.
void showRenderCompletedMessage(const MObject& node);

}  // namespace Core
}  // namespace Maya
}  // namespace Qor
