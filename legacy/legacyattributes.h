// Attribute creation for the two legacy node types: one call per row of their attribute tables.
#pragma once

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include <cstddef>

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
// A legacy node's table: the rows before the two uv compounds ("uvCoord", "uvFilterSize", with `uvFlags`),
// the compounds, then the rows after them, in that order; stops at the first failure.
template <std::size_t Before, std::size_t After>
MStatus addTableAroundUv(const AttributeRow (&before)[Before], const AttributeFlags& uvFlags,
                         const AttributeRow (&after)[After]) {
  MStatus status;
  for (const AttributeRow& row : before)
    if (!(status = addRow(row))) return status;
  if (!(status = addFloatPair("uvCoord", "uv", "uCoord", "u", "vCoord", "v", uvFlags))) return status;
  if (!(status = addFloatPair("uvFilterSize", "fs", "uvFilterSizeX", "fsx", "uvFilterSizeY", "fsy", uvFlags)))
    return status;
  for (const AttributeRow& row : after)
    if (!(status = addRow(row))) return status;
  return MStatus::kSuccess;
}

}  // namespace Reflection
}  // namespace Maya
}  // namespace Qor
