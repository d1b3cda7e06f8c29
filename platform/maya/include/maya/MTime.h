#pragma once
// A point in time with a unit.
#include <maya/MStatus.h>

OPENMAYA_NAMESPACE_OPEN

class MTime {
 public:
  enum Unit {
    kInvalid = 0,
    kHours,
    kMinutes,
    kSeconds,
    kMilliseconds,
    kGames,      // 15 frames per second
    kFilm,       // 24
    kPALFrame,   // 25
    kNTSCFrame,  // 30
    kShowScan,   // 48
    kPALField,   // 50
    kNTSCField,  // 60
    kLast
  };

  MTime();
  MTime(double value, Unit unit = kFilm);
  MTime(const MTime& other);
  MTime& operator=(const MTime& other);
  ~MTime();

  double value() const;
  Unit unit() const;
  double as(Unit unit) const;
  // The value in the given unit.
  MStatus setValue(double value);
  // Changes the unit and converts the value so the time stays the same.
  MStatus setUnit(Unit unit);

  static Unit uiUnit();
  static MStatus setUIUnit(Unit unit);
  static double unitsPerSecond(Unit unit);

  bool operator==(const MTime& other) const;
  bool operator!=(const MTime& other) const;
  bool operator<(const MTime& other) const;
  bool operator>(const MTime& other) const;
  bool operator<=(const MTime& other) const;
  bool operator>=(const MTime& other) const;
  MTime operator+(const MTime& other) const;
  MTime operator-(const MTime& other) const;
  MTime operator+(double value) const;
  MTime operator-(double value) const;

 private:
  double mValue;
  Unit mUnit;
};

OPENMAYA_NAMESPACE_CLOSE
