/*
 * Lets a plug-in add its node types, commands, file translators and UI procedures to the session,
 * and take them out again. Each registration goes to two places: the session's registry, which
 * makes it usable, and a list on the plug-in, which records what it brought in. Registered entries
 * carry the plug-in's name, and the deregister methods compare it before they remove anything, so
 * one plug-in cannot remove what another registered. The name should therefore be settled before
 * the first registration.
 */
#include "system/session.h"

#include <maya/MFnPlugin.h>
#include <maya/MSyntax.h>

#include <algorithm>

OPENMAYA_NAMESPACE_OPEN

namespace {
// Gives null for a null object or one that is not a plug-in, which the methods below turn into
// kInvalidParameter.
std::shared_ptr<mimpl::Plugin> pluginOf(const MObject& o) { return std::dynamic_pointer_cast<mimpl::Plugin>(o.impl()); }
}  // namespace

MFnPlugin::MFnPlugin() = default;
MFnPlugin::MFnPlugin(MObject& object, const char* vendor, const char* version, const char* requiredApiVersion,
                     MStatus* status) {
  auto p = pluginOf(object);
  MStatus s = attach(object, p != nullptr);
  if (p) {
    // A null text is replaced by a fixed word, since assigning a null pointer to a std::string is
    // undefined.
    p->vendor = vendor ? vendor : "Unknown";
    p->version = version ? version : "Unknown";
    p->apiVersion = requiredApiVersion ? requiredApiVersion : "Any";
  }
  if (status) *status = s;
}
MFnPlugin::~MFnPlugin() = default;
MFn::Type MFnPlugin::type() const { return MFn::kPlugin; }

// Defines a getter that copies one text field of the plug-in and returns an empty string when none
// is attached.
#define PLUGIN_TEXT(method, field)                       \
  MString MFnPlugin::method(MStatus* status) const {     \
    auto p = pluginOf(mObject);                          \
    if (status) *status = p ? MStatus::kSuccess : MStatus::kInvalidParameter; \
    return p ? MString(p->field.c_str()) : MString();    \
  }
PLUGIN_TEXT(vendor, vendor)
PLUGIN_TEXT(version, version)
PLUGIN_TEXT(apiVersion, apiVersion)
PLUGIN_TEXT(name, name)
PLUGIN_TEXT(loadPath, loadPath)
#undef PLUGIN_TEXT

MStatus MFnPlugin::setName(const MString& name, bool) {
  auto p = pluginOf(mObject);
  if (!p || name.length() == 0) return MStatus::kInvalidParameter;
  // Entries already registered keep the old name, and deregistering compares it with this one.
  // Call this before registering.
  p->name = name.asChar();
  return MStatus::kSuccess;
}
MStatus MFnPlugin::setVersion(const MString& version) {
  auto p = pluginOf(mObject);
  if (!p) return MStatus::kInvalidParameter;
  p->version = version.asChar();
  return MStatus::kSuccess;
}

MStatus MFnPlugin::registerNode(const MString& typeName, const MTypeId& typeId, MCreatorFunction creator,
                                MInitializeFunction initialize, MPxNode::Type kind, const MString* classification) {
  auto p = pluginOf(mObject);
  mimpl::Session& session = mimpl::Session::get();
  if (!p || !creator || typeName.length() == 0) return MStatus::kInvalidParameter;
  // Both the name and the id must be free in the whole session, because types are looked up by
  // either.
  if (session.types.find(std::string(typeName.asChar())) || session.types.find(typeId.id())) {
    session.log.error("Failed to register node: " + std::string(typeName.asChar()) + " (name or id in use)");
    return MStatus::kFailure;
  }
  auto type = std::make_unique<mimpl::NodeType>();
  type->name = typeName.asChar();
  type->id = typeId.id();
  type->kind = kind;
  type->classification = classification ? classification->asChar() : "";
  type->apiType = MFn::kPluginDependNode;
  type->creator = creator;
  type->plugin = p->name;
  // Added before the initialize function runs, so the type's list of attributes starts with the
  // message attribute.
  type->attributes.push_back(mimpl::makeMessageAttribute("message", "msg"));
  type->attributes.back()->owned = true;
  // Taken before the move below, which leaves the unique_ptr empty.
  mimpl::NodeType* raw = type.get();
  session.types.add(std::move(type));
  // The previous value is saved and put back, so a registration made from within another type's
  // initialize function does not leave the outer one without its type.
  mimpl::NodeType* outer = session.types.initializing;
  session.types.initializing = raw;
  // The type is already in the registry at this point and is the current one while the function
  // runs. Without an initialize function the type counts as initialised.
  MStatus status = initialize ? initialize() : MStatus(MStatus::kSuccess);
  session.types.initializing = outer;
  if (!status) {
    // Undoes the add, so the name and id are free for another try. The plug-in's list needs no
    // cleaning, as it is filled only on success.
    session.types.remove(raw);
    session.log.error("Failed to initialize node type " + std::string(typeName.asChar()));
    return MStatus::kFailure;
  }
  p->nodeTypes.push_back(typeName.asChar());
  return MStatus::kSuccess;
}

MStatus MFnPlugin::deregisterNode(const MTypeId& typeId) {
  auto p = pluginOf(mObject);
  mimpl::Session& session = mimpl::Session::get();
  mimpl::NodeType* type = session.types.find(typeId.id());
  if (!p || !type || type->plugin != p->name) return MStatus::kInvalidParameter;
  // Existing nodes of this type are dealt with first, while the type they refer to is still
  // registered.
  type->retireInstances();
  // Has to come before the removal: the registry owns the type, and its name must not be read once
  // it has been taken out.
  p->nodeTypes.erase(std::remove(p->nodeTypes.begin(), p->nodeTypes.end(), type->name), p->nodeTypes.end());
  session.types.remove(type);
  return MStatus::kSuccess;
}

MStatus MFnPlugin::registerCommand(const MString& commandName, MCreatorFunction creator,
                                   MCreateSyntaxFunction createSyntax) {
  auto p = pluginOf(mObject);
  mimpl::Session& session = mimpl::Session::get();
  if (!p) return MStatus::kInvalidParameter;
  // The plug-in's name is stored in the entry for the ownership check in deregisterCommand.
  mimpl::CommandEntry entry{commandName.asChar(), creator, createSyntax, p->name};
  if (!session.commands.add(entry)) {
    session.log.error("Failed to register command: " + std::string(commandName.asChar()));
    return MStatus::kFailure;
  }
  // Reached only when the registry took the entry, so the plug-in does not list a command that
  // belongs to another.
  p->commands.push_back(commandName.asChar());
  return MStatus::kSuccess;
}

MStatus MFnPlugin::deregisterCommand(const MString& commandName) {
  auto p = pluginOf(mObject);
  mimpl::Session& session = mimpl::Session::get();
  const mimpl::CommandEntry* e = session.commands.find(commandName.asChar());
  // Fails for an unknown command and for one that another plug-in registered.
  if (!p || !e || e->plugin != p->name) return MStatus::kInvalidParameter;
  session.commands.remove(commandName.asChar());
  p->commands.erase(std::remove(p->commands.begin(), p->commands.end(), std::string(commandName.asChar())),
                    p->commands.end());
  return MStatus::kSuccess;
}

MStatus MFnPlugin::registerUI(const MString& creationProcedure, const MString& deletionProcedure,
                              const MString& creationBatchProcedure, const MString& deletionBatchProcedure) {
  auto p = pluginOf(mObject);
  if (!p) return MStatus::kInvalidParameter;
  // Run by the plug-in manager once initializePlugin has succeeded, and before uninitializePlugin.
  p->uiCreate = creationProcedure.asChar();
  p->uiDelete = deletionProcedure.asChar();
  p->uiCreateBatch = creationBatchProcedure.asChar();
  p->uiDeleteBatch = deletionBatchProcedure.asChar();
  return MStatus::kSuccess;
}

MStatus MFnPlugin::registerUIStrings(MInitializeFunction registerMStringResources, const MString& pluginStringsProcedure) {
  auto p = pluginOf(mObject);
  if (!p) return MStatus::kInvalidParameter;
  // The C++ callback is optional and runs first. If it fails, its own status is returned and the
  // script procedure is not run.
  if (registerMStringResources) {
    MStatus status = registerMStringResources();
    if (!status) return status;
  }
  if (pluginStringsProcedure.length() == 0) return MStatus::kSuccess;
  // Executed at once, unlike the procedures given to registerUI, which are only recorded. The
  // semicolon turns the bare name into a statement: "loadStrings" is run as "loadStrings;".
  bool ok = mimpl::Session::get().execute(std::string(pluginStringsProcedure.asChar()) + ";", nullptr, false);
  return ok ? MStatus::kSuccess : MStatus::kFailure;
}

MStatus MFnPlugin::registerFileTranslator(const MString& translatorName, const char*, MCreatorFunction creator,
                                          const char*, const char* defaultOptionsString, bool, MDataLocation) {
  auto p = pluginOf(mObject);
  mimpl::Session& session = mimpl::Session::get();
  if (!p || !creator || translatorName.length() == 0) return MStatus::kInvalidParameter;
  // Only the name, the creator and the default options are used; the unnamed parameters are
  // ignored. Null options become an empty string.
  mimpl::TranslatorEntry entry{translatorName.asChar(), creator, defaultOptionsString ? defaultOptionsString : "",
                               p->name};
  if (!session.translators.add(entry)) {
    session.log.error("Failed to register file translator: " + entry.name + " (name in use)");
    return MStatus::kFailure;
  }
  p->translators.push_back(entry.name);
  return MStatus::kSuccess;
}

MStatus MFnPlugin::deregisterFileTranslator(const MString& translatorName) {
  auto p = pluginOf(mObject);
  mimpl::Session& session = mimpl::Session::get();
  const mimpl::TranslatorEntry* e = session.translators.find(translatorName.asChar());
  // As for commands, the translator must exist and carry this plug-in's name.
  if (!p || !e || e->plugin != p->name) return MStatus::kInvalidParameter;
  session.translators.remove(translatorName.asChar());
  p->translators.erase(std::remove(p->translators.begin(), p->translators.end(), std::string(translatorName.asChar())),
                       p->translators.end());
  return MStatus::kSuccess;
}

MObject MFnPlugin::findPlugin(const MString& pluginName) {
  // A plug-in that is not found gives a null object, the sole sign of failure here.
  auto p = mimpl::Session::get().plugins.find(pluginName.asChar());
  return p ? MObject(p) : MObject();
}

OPENMAYA_NAMESPACE_CLOSE
