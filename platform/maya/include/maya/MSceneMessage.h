/*
 * Lets a plug-in hear about scene, reference, plug-in, rendering and application events by
 * registering a plain function for one message at a time. The caller passes an enumerator to
 * addCallback and keeps the id it returns, since MMessage::removeCallback needs that id to end the
 * registration.
 */
#pragma once
// Messages around scene changes: new, open, import, save.
#include <maya/MMessage.h>

OPENMAYA_NAMESPACE_OPEN

class MSceneMessage : public MMessage {
 public:
  // The numbers are written out and run from 0 to 47 without a gap, which makes kLast 48. Code
  // built against this header holds the numbers themselves, so a new message belongs just before
  // kLast, where it shifts none of the others.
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
    kBeforeCreateReference = 14,
    kBeforeLoadReferenceAndRecordEdits = 15,
    kAfterCreateReference = 16,
    kBeforeRemoveReference = 17,
    kAfterRemoveReference = 18,
    kBeforeImportReference = 19,
    kAfterImportReference = 20,
    kBeforeExportReference = 21,
    kAfterExportReference = 22,
    kBeforeUnloadReference = 23,
    kAfterUnloadReference = 24,
    kBeforeSoftwareRender = 25,
    kAfterSoftwareRender = 26,
    kBeforeSoftwareFrameRender = 27,
    kAfterSoftwareFrameRender = 28,
    kSoftwareRenderInterrupted = 29,
    kMayaInitialized = 30,
    kMayaExiting = 31,
    kBeforeNewCheck = 32,
    kBeforeImportCheck = 33,
    kBeforeOpenCheck = 34,
    kBeforeExportCheck = 35,
    kBeforeSaveCheck = 36,
    kBeforeCreateReferenceCheck = 37,
    kBeforeLoadReferenceCheck = 38,
    kBeforePluginLoad = 39,
    kAfterPluginLoad = 40,
    kBeforePluginUnload = 41,
    kAfterPluginUnload = 42,
    kBeforeLoadReference = 43,
    kAfterLoadReference = 44,
    kAfterLoadReferenceAndRecordEdits = 45,
    kBeforeCreateReferenceAndRecordEdits = 46,
    kAfterCreateReferenceAndRecordEdits = 47,
    kLast
  };

  static MCallbackId addCallback(Message message, MMessage::MBasicFunction function, void* clientData = nullptr,
                                 MStatus* status = nullptr);
};

OPENMAYA_NAMESPACE_CLOSE
