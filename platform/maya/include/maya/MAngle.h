#pragma once
// An angle with a unit. The internal unit is the radian; the UI unit (degrees) is what users type.
#include <maya/MStatus.h>

OPENMAYA_NAMESPACE_OPEN

class MAngle {
 public:
  enum Unit { kInvalid = 0, kRadians, kDegrees, kAngMinutes, kAngSeconds, kLast };

  MAngle();
  MAngle(double value, Unit unit = kRadians);
  MAngle(const MAngle& other);
  MAngle& operator=(const MAngle& other);
  ~MAngle();

  Unit unit() const;
  double value() const;
  MStatus setUnit(Unit unit);
  MStatus setValue(double value);
  double as(Unit unit, MStatus* status = nullptr) const;
  double asRadians() const;
  double asDegrees() const;
  double asAngMinutes() const;
  double asAngSeconds() const;

  static Unit uiUnit();
  static MStatus setUIUnit(Unit unit);
  static Unit internalUnit();
  static double uiToInternal(double value);
  static double internalToUI(double value);

 private:
  double mValue;
  Unit mUnit;
};

OPENMAYA_NAMESPACE_CLOSE
