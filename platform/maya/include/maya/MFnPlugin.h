#pragma once
// Function set for a loaded plug-in: its identity and what it registers with the application.
#include <maya/MFnBase.h>
#include <maya/MPxNode.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

OPENMAYA_NAMESPACE_OPEN

class MSyntax;
class MPxCommand;

typedef void* (*MCreatorFunction)();
typedef MStatus (*MInitializeFunction)();
typedef MSyntax (*MCreateSyntaxFunction)();

class MFnPlugin : public MFnBase {
 public:
  enum MDataLocation { kDefaultDataLocation = 0 };

  MFnPlugin();
  MFnPlugin(MObject& object, const char* vendor = "Unknown", const char* version = "Unknown",
            const char* requiredApiVersion = "Any", MStatus* status = nullptr);
  ~MFnPlugin() override;
  MFn::Type type() const override;

  MString vendor(MStatus* status = nullptr) const;
  MString version(MStatus* status = nullptr) const;
  MString apiVersion(MStatus* status = nullptr) const;
  MString name(MStatus* status = nullptr) const;
  // The folder the plug-in file was loaded from.
  MString loadPath(MStatus* status = nullptr) const;
  MStatus setName(const MString& name, bool allowRename = true);
  MStatus setVersion(const MString& version);

  MStatus registerNode(const MString& typeName, const MTypeId& typeId, MCreatorFunction creator,
                       MInitializeFunction initialize, MPxNode::Type type = MPxNode::kDependNode,
                       const MString* classification = nullptr);
  MStatus deregisterNode(const MTypeId& typeId);
  MStatus registerCommand(const MString& commandName, MCreatorFunction creator,
                          MCreateSyntaxFunction createSyntax = nullptr);
  MStatus deregisterCommand(const MString& commandName);
  MStatus registerUI(const MString& creationProcedure, const MString& deletionProcedure,
                     const MString& creationBatchProcedure = "", const MString& deletionBatchProcedure = "");
  // Calls `registerMStringResources` (which registers the plug-in's MStringResource strings), then
  // runs the MEL procedure `pluginStringsProcedure` (sourced from NAME.mel when not yet defined).
  MStatus registerUIStrings(MInitializeFunction registerMStringResources, const MString& pluginStringsProcedure);
  MStatus registerFileTranslator(const MString& translatorName, const char* pixmapName,
                                 MCreatorFunction creator, const char* optionsScriptName = nullptr,
                                 const char* defaultOptionsString = nullptr, bool requiresFullMel = false,
                                 MDataLocation dataLocation = kDefaultDataLocation);
  MStatus deregisterFileTranslator(const MString& translatorName);

  // The plug-in object of a loaded plug-in, or a null object.
  static MObject findPlugin(const MString& pluginName);
};

OPENMAYA_NAMESPACE_CLOSE

#ifndef MNoPluginEntry
// The entry points every plug-in defines: C linkage and default visibility, so that a plug-in that
// defines them plainly exports them, whatever visibility it is built with. They return MStatus, which
// C cannot; only C++ hosts call them.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
PLUGIN_EXPORT MStatus initializePlugin(MObject obj);
PLUGIN_EXPORT MStatus uninitializePlugin(MObject obj);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
#endif
