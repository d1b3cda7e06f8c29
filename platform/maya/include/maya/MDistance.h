/*
 * Pairs a number with its unit and converts on request through `as` and its named forms. The UI
 * unit is static, so changing it affects every user of the conversions between UI and internal
 * values.
 */
#pragma once
// A linear distance with a unit. The internal unit is the centimetre; the UI unit is what users type.
#include <maya/MStatus.h>

OPENMAYA_NAMESPACE_OPEN

class MDistance {
 public:
  // kInvalid and kLast only bound the range; the real units lie strictly between them.
  enum Unit { kInvalid = 0, kInches, kFeet, kYards, kMiles, kMillimeters, kCentimeters, kKilometers, kMeters, kLast };

  MDistance();
  // Not explicit, so a bare double converts silently and counts as centimetres: 2.0 means 2 cm, or
  // 20 mm.
  MDistance(double value, Unit unit = kCentimeters);
  MDistance(const MDistance& other);
  MDistance& operator=(const MDistance& other);
  ~MDistance();

  Unit unit() const;
  double value() const;
  MStatus setUnit(Unit unit);
  MStatus setValue(double value);
  double as(Unit unit, MStatus* status = nullptr) const;
  double asInches(MStatus* status = nullptr) const;
  double asFeet(MStatus* status = nullptr) const;
  double asYards(MStatus* status = nullptr) const;
  double asMiles(MStatus* status = nullptr) const;
  double asMillimeters(MStatus* status = nullptr) const;
  double asCentimeters(MStatus* status = nullptr) const;
  double asKilometers(MStatus* status = nullptr) const;
  double asMeters(MStatus* status = nullptr) const;

  static Unit uiUnit();
  static MStatus setUIUnit(Unit unit);
  static Unit internalUnit();
  // Works on bare numbers: with inches as the UI unit, 2 becomes 5.08.
  static double uiToInternal(double value);
  static double internalToUI(double value);

 private:
  double mValue;
  Unit mUnit;
};

OPENMAYA_NAMESPACE_CLOSE
