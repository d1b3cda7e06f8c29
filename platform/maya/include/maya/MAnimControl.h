#pragma once
// The scene's current time and playback range.
#include <maya/MTime.h>

OPENMAYA_NAMESPACE_OPEN

class MAnimControl {
 public:
  static MTime currentTime();
  // Changes the time: every animation curve is evaluated into the plugs it drives, then the
  // time-change callbacks run.
  static MStatus setCurrentTime(const MTime& time);
  static MTime minTime();
  static MTime maxTime();
  static MStatus setMinTime(const MTime& time);
  static MStatus setMaxTime(const MTime& time);
};

OPENMAYA_NAMESPACE_CLOSE
