// Viewport 2.0 shading of output nodes: the shade fragments read from the plug-in's resources folder
// and the shading-node override creator, put in at load and taken out at unload.
#pragma once

#include <maya/MStatus.h>

namespace Qor {
namespace Maya {
namespace Shading {

// Loads the fragments unless the graph is registered already, and registers the override creator.
MStatus registerOutputShading();
// Removes the fragments (stopping at the first failed removal) and the override creator.
MStatus deregisterOutputShading();

}  // namespace Shading
}  // namespace Maya
}  // namespace Qor
