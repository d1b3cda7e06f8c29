#pragma once
// Questions about the animation of nodes and plugs.
#include <maya/MObjectArray.h>
#include <maya/MPlug.h>

OPENMAYA_NAMESPACE_OPEN

class MAnimUtil {
 public:
  // True when an animation curve drives the plug, or one of its children when `checkParent` is false.
  static bool isAnimated(const MPlug& plug, bool checkParent = false, MStatus* status = nullptr);
  static bool isAnimated(const MObject& node, bool checkParent = false, MStatus* status = nullptr);
  static bool findAnimation(const MPlug& plug, MObjectArray& curves, MStatus* status = nullptr);
};

OPENMAYA_NAMESPACE_CLOSE
