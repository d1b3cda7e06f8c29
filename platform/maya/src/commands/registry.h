#pragma once
// MEL commands by name: built-in ones and those registered by plug-ins.
#include <maya/MFnPlugin.h>

#include <string>
#include <vector>

namespace mimpl {

struct CommandEntry {
  std::string name;
  MCreatorFunction creator = nullptr;
  MCreateSyntaxFunction syntax = nullptr;
  std::string plugin;  // empty for built-in commands
};

class CommandRegistry {
 public:
  bool add(const CommandEntry& entry);
  bool remove(const std::string& name);
  const CommandEntry* find(const std::string& name) const;
  std::vector<std::string> names() const;

 private:
  std::vector<CommandEntry> mEntries;
};

}  // namespace mimpl
