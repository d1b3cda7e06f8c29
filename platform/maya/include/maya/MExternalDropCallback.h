#pragma once
// Callbacks offered drops from outside the application (files dragged onto a window). The host
// keeps the registered callbacks in order; delivering drops belongs to its user interface.
#include <maya/MStatus.h>

OPENMAYA_NAMESPACE_OPEN

class MExternalDropData;

class MExternalDropCallback {
 public:
  enum ExternalDropStatus { kMayaDefault, kNoMayaDefaultAndAccept, kNoMayaDefaultAndNoAccept };

  MExternalDropCallback();
  virtual ~MExternalDropCallback();
  virtual ExternalDropStatus externalDropCallback(bool doDrop, const MString& controlName,
                                                  const MExternalDropData& data) = 0;

  static MStatus addCallback(MExternalDropCallback* callback);
  static MStatus removeCallback(MExternalDropCallback* callback);
  // The registered callbacks, in registration order (for the host's drop delivery).
  static unsigned int callbackCount();
  static MExternalDropCallback* callback(unsigned int index);
};

OPENMAYA_NAMESPACE_CLOSE
