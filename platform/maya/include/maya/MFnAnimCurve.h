/*
 * Edits and evaluates an animation curve through the attached object, on top of the name, type and
 * plug calls of MFnDependencyNode. A caller attaches or creates a curve and then addresses keys by
 * index, using find to turn a time into an index. Key edits accept an optional MAnimCurveChange,
 * and creation an optional MDGModifier. Apart from addKey, the key edits return their status
 * directly.
 */
#pragma once
// Function set for animation curves: keys with tangents, evaluated over time.
#include <maya/MFnDependencyNode.h>
#include <maya/MTime.h>

OPENMAYA_NAMESPACE_OPEN

class MDGModifier;
// Only pointers to this type appear below, so a forward declaration is enough; a caller that makes
// a change record must include its header.
class MAnimCurveChange;

class MFnAnimCurve : public MFnDependencyNode {
 public:
  // The T types take 0 to 3 and the U types 4 to 7 with their last letters in the same order, so a
  // U type is its T counterpart plus 4: kAnimCurveTL is 1 and kAnimCurveUL is 5.
  enum AnimCurveType {
    kAnimCurveTA = 0,
    kAnimCurveTL,
    kAnimCurveTT,
    kAnimCurveTU,
    kAnimCurveUA,
    kAnimCurveUL,
    kAnimCurveUT,
    kAnimCurveUU,
    kAnimCurveUnknown
  };
  enum TangentType {
    kTangentGlobal = 0,
    kTangentFixed,
    kTangentLinear,
    kTangentFlat,
    kTangentSmooth,
    kTangentStep,
    kTangentSlow,
    kTangentFast,
    kTangentClamped,
    kTangentPlateau,
    kTangentStepNext,
    kTangentAuto
  };
  enum InfinityType { kConstant = 0, kLinear, kCycle, kCycleRelative, kOscillate };

  MFnAnimCurve();
  MFnAnimCurve(const MObject& node, MStatus* status = nullptr);
  MFnAnimCurve(const MPlug& plug, MStatus* status = nullptr);
  MFn::Type type() const override;
  MStatus setObject(const MObject& object) override;

  // Creates a curve of the type that suits the plug and connects it; through `modifier` when given
  // (the connection is made by its doIt), otherwise at once.
  MObject create(const MPlug& plug, MDGModifier* modifier = nullptr, MStatus* status = nullptr);
  // The caller names the curve type here instead of having it chosen to suit the plug.
  MObject create(const MPlug& plug, AnimCurveType type, MDGModifier* modifier = nullptr,
                 MStatus* status = nullptr);
  // There is no plug to connect to in this form, so joining the curve to the graph is left to the
  // caller.
  MObject create(AnimCurveType type, MDGModifier* modifier = nullptr, MStatus* status = nullptr);

  AnimCurveType animCurveType(MStatus* status = nullptr) const;
  unsigned int numKeys(MStatus* status = nullptr) const;
  unsigned int numKeyframes(MStatus* status = nullptr) const;
  // The unsigned result leaves no negative value to signal failure, so pass status to detect it.
  // Passing a change record means spelling out both tangent types first; addKeyframe takes it
  // straight after the value.
  unsigned int addKey(const MTime& time, double value, TangentType inTangentType = kTangentGlobal,
                      TangentType outTangentType = kTangentGlobal, MAnimCurveChange* change = nullptr,
                      MStatus* status = nullptr);
  MStatus addKeyframe(const MTime& time, double value, MAnimCurveChange* change = nullptr);
  // When removing several keys, go from the highest index down: taking out key 2 of five turns
  // keys 3 and 4 into 2 and 3.
  MStatus remove(unsigned int index, MAnimCurveChange* change = nullptr);
  // Read index only when the result is true.
  bool find(const MTime& time, unsigned int& index, MStatus* status = nullptr) const;

  MTime time(unsigned int index, MStatus* status = nullptr) const;
  double value(unsigned int index, MStatus* status = nullptr) const;
  MStatus setValue(unsigned int index, double value, MAnimCurveChange* change = nullptr);
  MStatus setTime(unsigned int index, const MTime& time, MAnimCurveChange* change = nullptr);
  TangentType inTangentType(unsigned int index, MStatus* status = nullptr) const;
  TangentType outTangentType(unsigned int index, MStatus* status = nullptr) const;
  MStatus setInTangentType(unsigned int index, TangentType type, MAnimCurveChange* change = nullptr);
  MStatus setOutTangentType(unsigned int index, TangentType type, MAnimCurveChange* change = nullptr);
  // Tangent direction (x in seconds, y in value units) with convertUnits, raw stored units otherwise.
  MStatus getTangent(unsigned int index, float& x, float& y, bool inTangent) const;
  // convertUnits comes after change, so asking for raw units without a change record means passing
  // nullptr for it first.
  MStatus setTangent(unsigned int index, float x, float y, bool inTangent, MAnimCurveChange* change = nullptr,
                     bool convertUnits = true);
  bool tangentsLocked(unsigned int index, MStatus* status = nullptr) const;
  MStatus setTangentsLocked(unsigned int index, bool locked, MAnimCurveChange* change = nullptr);
  bool weightsLocked(unsigned int index, MStatus* status = nullptr) const;
  MStatus setWeightsLocked(unsigned int index, bool locked, MAnimCurveChange* change = nullptr);
  bool isBreakdown(unsigned int index, MStatus* status = nullptr) const;
  MStatus setIsBreakdown(unsigned int index, bool breakdown, MAnimCurveChange* change = nullptr);
  bool isWeighted(MStatus* status = nullptr) const;

  double evaluate(const MTime& time, MStatus* status = nullptr) const;
  // evaluate(t, v) with a double v selects this overload, since a double cannot bind to the
  // MStatus pointer of the other one.
  MStatus evaluate(const MTime& time, double& value) const;
};

OPENMAYA_NAMESPACE_CLOSE
