/*
 * Walks one connection up or down from a named plug, and creates shading nodes through MEL. The
 * two destination searches share one loop and differ only in the test they pass to it. A null
 * node, an unknown attribute and a missing connection all give a null object, so callers need a
 * single isNull check.
 */
#include "nodes/plugutils.h"

#include "core/melstring.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>

namespace Qor {
namespace Maya {
namespace Nodes {

namespace {

// Looks only at nodes connected directly to the plug, and stops at the first that matches.
template <typename Matches>
MObject findDestination(const MObject& node, const MString& attributeName, Matches matches) {
  if (node.isNull()) return MObject();
  MStatus status;
  const MPlug plug = MFnDependencyNode(node).findPlug(attributeName, true, &status);
  if (!status || plug.isNull()) return MObject();
  MPlugArray destinations;
  plug.destinations(destinations);
  for (unsigned int i = 0; i < destinations.length(); ++i) {
    const MObject destination = destinations[i].node();
    if (matches(MFnDependencyNode(destination))) return destination;
  }
  return MObject();
}

// The name is quoted as a MEL string but the type goes in as it is, so it must be a plain node
// type name. Maya may alter a name already in use, and the returned status does not tell.
MStatus runShadingNode(const MString& name, const MString& type, const char* kind) {
  return MGlobal::executeCommand("shadingNode " + type + " -shared " + kind + " -name " +
                                 Core::melStringLiteral(name) + ";");
}

}  // namespace

MObject findSourceNode(const MObject& node, const MString& attributeName) {
  if (node.isNull()) return MObject();
  MStatus status;
  const MPlug plug = MFnDependencyNode(node).findPlug(attributeName, true, &status);
  if (!status || plug.isNull()) return MObject();
  const MPlug source = plug.source();
  return source.isNull() ? MObject() : source.node();
}

MObject findDestinationByTypeId(const MObject& node, const MString& attributeName, const MTypeId& typeId) {
  return findDestination(node, attributeName, [&](const MFnDependencyNode& fn) { return fn.typeId() == typeId; });
}

MObject findDestinationByTypeName(const MObject& node, const MString& attributeName, const MString& typeName) {
  return findDestination(node, attributeName,
                         [&](const MFnDependencyNode& fn) { return fn.typeName() == typeName; });
}

MStatus createTextureNode(const MString& name, const MString& type) { return runShadingNode(name, type, "-asTexture"); }

MStatus createUtilityNode(const MString& name, const MString& type) { return runShadingNode(name, type, "-asUtility"); }

}  // namespace Nodes
}  // namespace Maya
}  // namespace Qor
