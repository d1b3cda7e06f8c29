/*
 * Walks a table of command entries and hands each one to Maya in array order: name, creator and
 * syntax to register it, the name alone to remove it.
 */
#include "commands/commandtable.h"

namespace Qor {
namespace Maya {
namespace Commands {
namespace Details {

void registerCommandTable(MFnPlugin& plugin, const CommandEntry* entries, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) plugin.registerCommand(entries[k].name, entries[k].creator, entries[k].syntax);
}

void deregisterCommandTable(MFnPlugin& plugin, const CommandEntry* entries, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) plugin.deregisterCommand(entries[k].name);
}

}  // namespace Details
}  // namespace Commands
}  // namespace Maya
}  // namespace Qor
