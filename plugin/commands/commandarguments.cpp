#include "commands/commandarguments.h"

namespace Qor {
namespace Maya {
namespace Commands {
namespace Details {

bool readString(const MArgDatabase& arguments, unsigned int position, MString& value) {
  MStatus status;
  value = arguments.commandArgumentString(position, &status);
  return status == MStatus::kSuccess;
}

bool readIndex(const MArgDatabase& arguments, unsigned int position, unsigned int& value) {
  MStatus status;
  const int read = arguments.commandArgumentInt(position, &status);
  value = static_cast<unsigned int>(read);
  return status == MStatus::kSuccess;
}

}  // namespace Details
}  // namespace Commands
}  // namespace Maya
}  // namespace Qor
