// Reading the positional arguments of the node commands; each read reports its own success.
#pragma once

#include <maya/MArgDatabase.h>
#include <maya/MString.h>

namespace Qor {
namespace Maya {
namespace Commands {
namespace Details {

bool readString(const MArgDatabase& arguments, unsigned int position, MString& value);
// Index arguments are read as ints and taken as unsigned, so a negative index is out of range.
bool readIndex(const MArgDatabase& arguments, unsigned int position, unsigned int& value);

}  // namespace Details
}  // namespace Commands
}  // namespace Maya
}  // namespace Qor
