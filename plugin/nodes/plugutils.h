// Small helpers over plugs and connections, and the MEL that makes Maya list a node as a texture or utility.
#pragma once

#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

namespace Qor {
namespace Maya {
namespace Nodes {

// The node connected into the named plug of `node`; null object when none.
MObject findSourceNode(const MObject& node, const MString& attributeName);
// The first node, in destination order, fed by the named plug whose type id / type name matches.
MObject findDestinationByTypeId(const MObject& node, const MString& attributeName, const MTypeId& typeId);
MObject findDestinationByTypeName(const MObject& node, const MString& attributeName, const MString& typeName);
// "shadingNode <type> -shared -asTexture -name <name>;" and the same with -asUtility.
MStatus createTextureNode(const MString& name, const MString& type);
MStatus createUtilityNode(const MString& name, const MString& type);

}  // namespace Nodes
}  // namespace Maya
}  // namespace Qor
