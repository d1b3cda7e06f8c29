#pragma once
// Messages around scene changes: new, open, import, save.
#include <maya/MMessage.h>

OPENMAYA_NAMESPACE_OPEN

class MSceneMessage : public MMessage {
 public:
  enum Message {
    kSceneUpdate = 0,
    kBeforeNew = 1,
    kAfterNew = 2,
    kBeforeImport = 3,
    kAfterImport = 4,
    kBeforeOpen = 5,
    kAfterOpen = 6,
    kBeforeFileRead = 7,
    kAfterFileRead = 8,
    kAfterSceneReadAndRecordEdits = 9,
    kBeforeExport = 10,
    kAfterExport = 11,
    kBeforeSave = 12,
    kAfterSave = 13,
    kLast
  };

  static MCallbackId addCallback(Message message, MMessage::MBasicFunction function, void* clientData = nullptr,
                                 MStatus* status = nullptr);
};

OPENMAYA_NAMESPACE_CLOSE
