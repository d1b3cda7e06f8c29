/*
 * Reads and writes the session's current time and the ends of its range. The range setters only
 * store their value, whereas a new current time goes through mimpl::setCurrentTime so that driven
 * plugs and callbacks follow.
 */
#include "anim/animcurve.h"
#include "system/session.h"

#include <maya/MAnimControl.h>

OPENMAYA_NAMESPACE_OPEN

MTime MAnimControl::currentTime() { return mimpl::Session::get().currentTime; }
MStatus MAnimControl::setCurrentTime(const MTime& time) {
  mimpl::setCurrentTime(time);
  return MStatus::kSuccess;
}
MTime MAnimControl::minTime() { return mimpl::Session::get().minTime; }
MTime MAnimControl::maxTime() { return mimpl::Session::get().maxTime; }
MStatus MAnimControl::setMinTime(const MTime& time) {
  mimpl::Session::get().minTime = time;
  return MStatus::kSuccess;
}
MStatus MAnimControl::setMaxTime(const MTime& time) {
  mimpl::Session::get().maxTime = time;
  return MStatus::kSuccess;
}

OPENMAYA_NAMESPACE_CLOSE
