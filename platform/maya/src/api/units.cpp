// MDistance and MAngle: values with a unit, converted through a factor per unit.
#include <maya/MAngle.h>
#include <maya/MDistance.h>

OPENMAYA_NAMESPACE_OPEN

namespace {
// Centimetres per unit.
double centimetres(MDistance::Unit unit) {
  // The default covers centimetres themselves, whose factor is 1.
  switch (unit) {
    case MDistance::kInches: return 2.54;
    case MDistance::kFeet: return 30.48;
    case MDistance::kYards: return 91.44;
    case MDistance::kMiles: return 160934.4;
    case MDistance::kMillimeters: return 0.1;
    case MDistance::kKilometers: return 100000.0;
    case MDistance::kMeters: return 100.0;
    default: return 1.0;
  }
}

// Radians per unit.
double radians(MAngle::Unit unit) {
  // Minutes and seconds are derived from this, being 1/60 and 1/3600 of a degree. Radians take the
  // default factor of 1.
  const double degree = 3.14159265358979323846 / 180.0;
  switch (unit) {
    case MAngle::kDegrees: return degree;
    case MAngle::kAngMinutes: return degree / 60.0;
    case MAngle::kAngSeconds: return degree / 3600.0;
    default: return 1.0;
  }
}

// Works for both classes because each Unit enum has kInvalid and kLast around its usable values;
// neither of the two is itself valid.
template <class Unit>
bool valid(Unit unit) {
  return unit > Unit::kInvalid && unit < Unit::kLast;
}

// Converts by way of the base unit, centimetres or radians: multiplying by the source factor
// reaches it and dividing by the target factor leaves it. One foot in inches is 1 * 30.48 / 2.54 =
// 12. An invalid target gives 0.0 and kInvalidParameter. The source is not checked, since the
// constructors and setUnit only store valid units.
template <class Unit>
double convert(double value, Unit from, Unit to, MStatus* status, double (*factor)(Unit)) {
  if (status) *status = valid(to) ? MStatus::kSuccess : MStatus::kInvalidParameter;
  return valid(to) ? value * factor(from) / factor(to) : 0.0;
}

// Shared by all callers and changed only through the setUIUnit methods. Existing distances and
// angles carry their own unit, so a change here does not affect them.
MDistance::Unit gDistanceUiUnit = MDistance::kCentimeters;
MAngle::Unit gAngleUiUnit = MAngle::kDegrees;
}  // namespace

MDistance::MDistance() : mValue(0.0), mUnit(kCentimeters) {}
// An invalid unit is replaced by centimetres and the number is kept as given.
MDistance::MDistance(double value, Unit unit) : mValue(value), mUnit(valid(unit) ? unit : kCentimeters) {}
MDistance::MDistance(const MDistance& other) = default;
MDistance& MDistance::operator=(const MDistance& other) = default;
MDistance::~MDistance() = default;
MDistance::Unit MDistance::unit() const { return mUnit; }
double MDistance::value() const { return mValue; }
// Changes the unit without converting the number: a value of 1 in inches becomes 1 foot after
// setUnit(kFeet). Use as to get a converted value.
MStatus MDistance::setUnit(Unit unit) {
  if (!valid(unit)) return MStatus::kInvalidParameter;
  mUnit = unit;
  return MStatus::kSuccess;
}
MStatus MDistance::setValue(double value) {
  mValue = value;
  return MStatus::kSuccess;
}
// Returns the converted number and leaves the object unchanged. The named variants below all pass
// through here.
double MDistance::as(Unit unit, MStatus* status) const { return convert(mValue, mUnit, unit, status, centimetres); }
double MDistance::asInches(MStatus* status) const { return as(kInches, status); }
double MDistance::asFeet(MStatus* status) const { return as(kFeet, status); }
double MDistance::asYards(MStatus* status) const { return as(kYards, status); }
double MDistance::asMiles(MStatus* status) const { return as(kMiles, status); }
double MDistance::asMillimeters(MStatus* status) const { return as(kMillimeters, status); }
double MDistance::asCentimeters(MStatus* status) const { return as(kCentimeters, status); }
double MDistance::asKilometers(MStatus* status) const { return as(kKilometers, status); }
double MDistance::asMeters(MStatus* status) const { return as(kMeters, status); }
MDistance::Unit MDistance::uiUnit() { return gDistanceUiUnit; }
MStatus MDistance::setUIUnit(Unit unit) {
  // A refused unit leaves the current UI unit in place.
  if (!valid(unit)) return MStatus::kInvalidParameter;
  gDistanceUiUnit = unit;
  return MStatus::kSuccess;
}
MDistance::Unit MDistance::internalUnit() { return kCentimeters; }
double MDistance::uiToInternal(double value) { return MDistance(value, uiUnit()).as(internalUnit()); }
double MDistance::internalToUI(double value) { return MDistance(value, internalUnit()).as(uiUnit()); }

MAngle::MAngle() : mValue(0.0), mUnit(kRadians) {}
// An invalid unit falls back to radians, the internal unit, and not to the degrees that the UI
// starts with.
MAngle::MAngle(double value, Unit unit) : mValue(value), mUnit(valid(unit) ? unit : kRadians) {}
MAngle::MAngle(const MAngle& other) = default;
MAngle& MAngle::operator=(const MAngle& other) = default;
MAngle::~MAngle() = default;
MAngle::Unit MAngle::unit() const { return mUnit; }
double MAngle::value() const { return mValue; }
// As with distances, only the unit changes, so 180 degrees would become 180 radians.
MStatus MAngle::setUnit(Unit unit) {
  if (!valid(unit)) return MStatus::kInvalidParameter;
  mUnit = unit;
  return MStatus::kSuccess;
}
MStatus MAngle::setValue(double value) {
  mValue = value;
  return MStatus::kSuccess;
}
// One degree in minutes is degree / (degree / 60), which is 60.
double MAngle::as(Unit unit, MStatus* status) const { return convert(mValue, mUnit, unit, status, radians); }
double MAngle::asRadians() const { return as(kRadians); }
double MAngle::asDegrees() const { return as(kDegrees); }
double MAngle::asAngMinutes() const { return as(kAngMinutes); }
double MAngle::asAngSeconds() const { return as(kAngSeconds); }
MAngle::Unit MAngle::uiUnit() { return gAngleUiUnit; }
MStatus MAngle::setUIUnit(Unit unit) {
  if (!valid(unit)) return MStatus::kInvalidParameter;
  gAngleUiUnit = unit;
  return MStatus::kSuccess;
}
MAngle::Unit MAngle::internalUnit() { return kRadians; }
// With the initial UI unit of degrees, 180 becomes about 3.14159. The result follows the UI unit
// at the time of the call.
double MAngle::uiToInternal(double value) { return MAngle(value, uiUnit()).as(internalUnit()); }
double MAngle::internalToUI(double value) { return MAngle(value, internalUnit()).as(uiUnit()); }

OPENMAYA_NAMESPACE_CLOSE
