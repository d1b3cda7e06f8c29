/*
 * Reads and changes the properties that attributes have in common, through the attached object.
 * The numeric, compound and message sets derive from it, so they share these names, flags and
 * categories and add their own create. A caller normally creates the attribute first and then
 * applies the setters, whose failures show only in the returned MStatus.
 */
#pragma once
// Function set for attributes of every kind: names, flags, categories.
#include <maya/MFnBase.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>

OPENMAYA_NAMESPACE_OPEN

class MFnAttribute : public MFnBase {
 public:
  enum DisconnectBehavior { kDelete, kReset, kNothing };

  MFnAttribute();
  MFnAttribute(const MObject& attribute, MStatus* status = nullptr);
  MFn::Type type() const override;
  MStatus setObject(const MObject& object) override;

  MString name(MStatus* status = nullptr) const;
  MString shortName(MStatus* status = nullptr) const;
  MString niceNameOverride(MStatus* status = nullptr) const;
  MStatus setNiceNameOverride(const MString& name);
  MObject parent(MStatus* status = nullptr) const;

  // The bool alone cannot tell a cleared flag from a failed query; pass status to separate the
  // two. The same holds for the flag queries that follow.
  bool isKeyable(MStatus* status = nullptr) const;
  bool isStorable(MStatus* status = nullptr) const;
  bool isReadable(MStatus* status = nullptr) const;
  bool isWritable(MStatus* status = nullptr) const;
  bool isHidden(MStatus* status = nullptr) const;
  bool isConnectable(MStatus* status = nullptr) const;
  bool isArray(MStatus* status = nullptr) const;
  bool isCached(MStatus* status = nullptr) const;
  bool isUsedAsColor(MStatus* status = nullptr) const;
  bool isUsedAsFilename(MStatus* status = nullptr) const;
  bool affectsAppearance(MStatus* status = nullptr) const;
  bool isDynamic(MStatus* status = nullptr) const;
  bool indexMatters(MStatus* status = nullptr) const;
  bool usesArrayDataBuilder(MStatus* status = nullptr) const;

  MStatus setKeyable(bool state);
  MStatus setStorable(bool state);
  MStatus setReadable(bool state);
  MStatus setWritable(bool state);
  MStatus setHidden(bool state);
  MStatus setConnectable(bool state);
  MStatus setArray(bool state);
  MStatus setCached(bool state);
  MStatus setUsedAsColor(bool state);
  MStatus setUsedAsFilename(bool state);
  MStatus setAffectsAppearance(bool state);
  MStatus setIndexMatters(bool state);
  MStatus setUsesArrayDataBuilder(bool state);
  // This class declares no query for the disconnect behaviour, nor for the channel box state
  // below, so a caller that needs the value later has to keep it.
  MStatus setDisconnectBehavior(DisconnectBehavior behavior);
  MStatus setChannelBox(bool state);

  MStatus addToCategory(const MString& category);
  MStatus removeFromCategory(const MString& category);
  // Has no status output, so a failure cannot be told apart from a missing category.
  bool hasCategory(const MString& category) const;
  MStatus getCategories(MStringArray& categories) const;

 protected:
  // Takes the expected kind as an argument and is protected, so only this class and derived sets
  // can choose it; other callers attach through setObject.
  MStatus attachAttribute(const MObject& object, MFn::Type kind);
};

OPENMAYA_NAMESPACE_CLOSE
