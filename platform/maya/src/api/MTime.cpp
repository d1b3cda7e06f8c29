/*
 * Stores a time as a number plus its unit and converts between units by going through seconds.
 * Arithmetic keeps the left operand's unit, while comparisons turn both sides into whole ticks
 * first. One process-wide UI unit supplies the unit of default-constructed times.
 */
#include <maya/MTime.h>

#include <cmath>

OPENMAYA_NAMESPACE_OPEN

namespace {
MTime::Unit gUiUnit = MTime::kFilm;
}

double MTime::unitsPerSecond(Unit unit) {
  switch (unit) {
    case kHours: return 1.0 / 3600.0;
    case kMinutes: return 1.0 / 60.0;
    case kSeconds: return 1.0;
    case kMilliseconds: return 1000.0;
    case kGames: return 15.0;
    case kFilm: return 24.0;
    case kPALFrame: return 25.0;
    case kNTSCFrame: return 30.0;
    case kShowScan: return 48.0;
    case kPALField: return 50.0;
    case kNTSCField: return 60.0;
    default: return 24.0;
  }
}

// The UI unit is read once here, so a later setUIUnit does not alter existing times.
MTime::MTime() : mValue(0.0), mUnit(gUiUnit) {}
MTime::MTime(double value, Unit unit) : mValue(value), mUnit(unit > kInvalid && unit < kLast ? unit : kFilm) {}
MTime::MTime(const MTime& other) = default;
MTime& MTime::operator=(const MTime& other) = default;
MTime::~MTime() = default;

double MTime::value() const { return mValue; }
MTime::Unit MTime::unit() const { return mUnit; }
// 48 in kFilm read as kSeconds gives 48 / 24 * 1 = 2.
double MTime::as(Unit unit) const { return mValue / unitsPerSecond(mUnit) * unitsPerSecond(unit); }
MStatus MTime::setValue(double value) {
  mValue = value;
  return MStatus::kSuccess;
}
MStatus MTime::setUnit(Unit unit) {
  if (unit <= kInvalid || unit >= kLast) return MStatus::kInvalidParameter;
  // Convert while mUnit still holds the old unit, since as() reads it; swapping these two lines
  // would leave the number unconverted.
  mValue = as(unit);
  mUnit = unit;
  return MStatus::kSuccess;
}
MTime::Unit MTime::uiUnit() { return gUiUnit; }
MStatus MTime::setUIUnit(Unit unit) {
  if (unit <= kInvalid || unit >= kLast) return MStatus::kInvalidParameter;
  gUiUnit = unit;
  return MStatus::kSuccess;
}

namespace {
// Times compare at the resolution of Maya's ticks (6000 per second).
long long ticks(const MTime& t) { return std::llround(t.as(MTime::kSeconds) * 6000.0); }
}  // namespace

// Rounding absorbs floating-point noise from conversions: one kFilm frame is 1/24 s, or 250 ticks,
// whichever unit it is held in.
bool MTime::operator==(const MTime& o) const { return ticks(*this) == ticks(o); }
bool MTime::operator!=(const MTime& o) const { return ticks(*this) != ticks(o); }
bool MTime::operator<(const MTime& o) const { return ticks(*this) < ticks(o); }
bool MTime::operator>(const MTime& o) const { return ticks(*this) > ticks(o); }
bool MTime::operator<=(const MTime& o) const { return ticks(*this) <= ticks(o); }
bool MTime::operator>=(const MTime& o) const { return ticks(*this) >= ticks(o); }
// One second plus 24 kFilm frames is 1 + 1 = 2 in kSeconds.
MTime MTime::operator+(const MTime& o) const { return MTime(mValue + o.as(mUnit), mUnit); }
MTime MTime::operator-(const MTime& o) const { return MTime(mValue - o.as(mUnit), mUnit); }
MTime MTime::operator+(double v) const { return MTime(mValue + v, mUnit); }
MTime MTime::operator-(double v) const { return MTime(mValue - v, mUnit); }

OPENMAYA_NAMESPACE_CLOSE
