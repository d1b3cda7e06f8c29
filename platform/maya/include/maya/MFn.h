/*
 * Gives the kinds of API object one flat numbering, from kInvalid at 0 up by one to kLast at 28.
 * Inserting an enumerator in the middle renumbers those after it, so code compiled against the old
 * values would disagree.
 */
#pragma once
// Kinds of API objects, as reported by MObject::apiType and tested with MObject::hasFn.
#include <maya/MApiNamespace.h>

OPENMAYA_NAMESPACE_OPEN

class MFn {
 public:
  enum Type {
    kInvalid = 0,
    kBase,
    kNamedObject,
    kDependencyNode,
    kPluginDependNode,
    kAttribute,
    kNumericAttribute,
    kCompoundAttribute,
    kTypedAttribute,
    kMessageAttribute,
    kData,
    kNumericData,
    kStringData,
    kStringArrayData,
    kAnimCurve,
    kAnimCurveTimeToDistance,
    kAnimCurveTimeToAngular,
    kAnimCurveTimeToUnitless,
    kTexture2d,
    kFileTexture,
    kPlace2dTexture,
    kLambert,
    kShadingEngine,
    kSet,
    kPartition,
    kLightLink,
    kTime,
    kPlugin,
    kLast
  };
};

OPENMAYA_NAMESPACE_CLOSE
