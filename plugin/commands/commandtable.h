// A group of MEL commands registered and removed together, in table order.
#pragma once

#include <maya/MFnPlugin.h>

#include <cstddef>

namespace Qor {
namespace Maya {
namespace Commands {
namespace Details {

struct CommandEntry {
  const char* name;
  MCreatorFunction creator;
  MCreateSyntaxFunction syntax;
};

// Both ignore individual failures: a command that is missing or already taken does not stop the others.
void registerCommandTable(MFnPlugin& plugin, const CommandEntry* entries, std::size_t count);
void deregisterCommandTable(MFnPlugin& plugin, const CommandEntry* entries, std::size_t count);

template <std::size_t N> void registerCommandTable(MFnPlugin& plugin, const CommandEntry (&entries)[N]) {
  registerCommandTable(plugin, entries, N);
}
template <std::size_t N> void deregisterCommandTable(MFnPlugin& plugin, const CommandEntry (&entries)[N]) {
  deregisterCommandTable(plugin, entries, N);
}

}  // namespace Details
}  // namespace Commands
}  // namespace Maya
}  // namespace Qor
