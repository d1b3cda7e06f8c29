// Attribute creation for the two legacy node types: one call per row of their attribute tables.
#pragma once

#include <maya/MObject.h>
#include <maya/MStatus.h>

namespace Qor {
namespace Maya {
namespace Reflection {

// Flags of a table row; every legacy attribute is readable and writable unless the row says otherwise.
struct AttributeFlags {
  bool keyable = false;
  bool storable = false;
  bool affectsAppearance = false;
  bool hidden = false;
  bool readable = true;
  bool writable = true;
};

enum class AttributeKind { Int, Float, String, Colour };

struct AttributeRow {
  const char* longName;
  const char* shortName;
  AttributeKind kind;
  AttributeFlags flags;
  double defaultValue = 0;
};

// Creates the attribute of one row and adds it to the node class being initialised.
MStatus addRow(const AttributeRow& row);
// A compound of two floats ("uvCoord" with "uCoord"/"vCoord", "uvFilterSize" with its X and Y).
MStatus addFloatPair(const char* longName, const char* shortName, const char* firstLong, const char* firstShort,
                     const char* secondLong, const char* secondShort, const AttributeFlags& flags);

}  // namespace Reflection
}  // namespace Maya
}  // namespace Qor
