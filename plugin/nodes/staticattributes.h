// Creation of the node types' static attributes from one line of their attribute tables each.
#pragma once

#include <maya/MFnAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MObject.h>
#include <maya/MString.h>

namespace Qor {
namespace Maya {
namespace Nodes {
namespace StaticAttributes {

// Flags of the attribute tables: keyable, storable, readable, writable, affects appearance, hidden.
struct Flags {
  bool keyable, storable, readable, writable, affectsAppearance, hidden;
};
constexpr Flags KSWAH{true, true, false, true, true, true};   // k s - w a h
constexpr Flags KSRWAH{true, true, true, true, true, true};   // k s r w a h
constexpr Flags KSRWA{true, true, true, true, true, false};   // k s r w a
constexpr Flags KSWA{true, true, false, true, true, false};   // k s - w a
constexpr Flags SRWH{false, true, true, true, false, true};   // - s r w h
constexpr Flags RH{false, false, true, false, false, true};   // - - r - h
constexpr Flags R{false, false, true, false, false, false};   // - - r -

// Sets every flag of an attribute being created (for attributes made without the helpers below).
void applyFlags(MFnAttribute& fn, const Flags& flags);
MObject numeric(const char* longName, const char* shortName, MFnNumericData::Type type, double defaultValue,
                const Flags& flags);
// A string attribute; `fileName` marks it as a file path for Maya's file management.
MObject text(const char* longName, const char* shortName, const MString& defaultValue, const Flags& flags,
             bool fileName = false);
// A compound of two numeric children.
MObject pair(const char* longName, const char* shortName, const MObject& first, const MObject& second,
             const Flags& flags);

}  // namespace StaticAttributes
}  // namespace Nodes
}  // namespace Maya
}  // namespace Qor
