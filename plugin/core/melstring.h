// MEL string literals for text (paths, node names) that goes into MEL commands.
#pragma once

#include <maya/MString.h>

namespace Qor {
namespace Maya {
namespace Core {

// The text as a double-quoted MEL literal: backslash, double quote, newline, carriage return and tab escaped.
MString melStringLiteral(const MString& text);

}  // namespace Core
}  // namespace Maya
}  // namespace Qor
