#pragma once
// Callbacks offered drops from outside the application (files dragged onto a window), higher
// priority first and in the order they were added within one priority: each is asked during the
// drag (doDrop false) and at the drop (doDrop true); a status other than kMayaDefault ends the
// delivery, kMayaDefault passes it on.
#include <maya/MExternalDropData.h>
#include <maya/MStatus.h>

OPENMAYA_NAMESPACE_OPEN

class MExternalDropCallback {
 public:
  enum MExternalDropStatus { kMayaDefault, kNoMayaDefaultAndAccept, kNoMayaDefaultAndNoAccept };

  MExternalDropCallback();
  virtual ~MExternalDropCallback();
  virtual MExternalDropStatus externalDropCallback(bool doDrop, const MString& controlName,
                                                   const MExternalDropData& data) = 0;

  static MStatus addCallback(MExternalDropCallback* callback, int priority = 0);
  static MStatus removeCallback(MExternalDropCallback* callback);
  // The registered callbacks, in registration order (for the host's drop delivery).
  static unsigned int callbackCount();
  static MExternalDropCallback* callback(unsigned int index);
  // Removes the callbacks that a plug-in added; returns how many there were.
  static unsigned int removeCallbacksOf(const MString& pluginName);
};

OPENMAYA_NAMESPACE_CLOSE
