/*
 * Names the kinds of typed data in an enum separate from MFn::Type, which type() returns. Both
 * contain kPlugin, but it is 2 here and 27 there, so keep the qualifier when using either.
 */
#pragma once
// Kinds of typed attribute data.
#include <maya/MFnBase.h>

OPENMAYA_NAMESPACE_OPEN

class MFnData : public MFnBase {
 public:
  enum Type {
    kInvalid = 0,
    kNumeric,
    kPlugin,
    kPluginGeometry,
    kString,
    kMatrix,
    kStringArray,
    kDoubleArray,
    kFloatArray,
    kIntArray,
    kPointArray,
    kVectorArray,
    kMatrixArray,
    kComponentList,
    kMesh,
    kLattice,
    kNurbsCurve,
    kNurbsSurface,
    kSphere,
    kDynArrayAttrs,
    kDynSweptGeometry,
    kSubdSurface,
    kNObject,
    kNId,
    kAny,
    kLast
  };
  MFn::Type type() const override;
};

OPENMAYA_NAMESPACE_CLOSE
