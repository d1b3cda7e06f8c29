#pragma once
// File translators registered by plug-ins, and choosing the one that reads a file.
#include <maya/MFnPlugin.h>
#include <maya/MPxFileTranslator.h>

#include <memory>
#include <string>
#include <vector>

namespace mimpl {

struct TranslatorEntry {
  std::string name;
  MCreatorFunction creator = nullptr;
  std::string defaultOptions;
  std::string plugin;
};

class TranslatorRegistry {
 public:
  bool add(const TranslatorEntry& entry);
  bool remove(const std::string& name);
  const TranslatorEntry* find(const std::string& name) const;
  // The translator that reads the file: the first that says the file is its type, else the first
  // that says it could be; null when none claims it. `head` holds the file's first bytes.
  const TranslatorEntry* identify(const std::string& path, const std::string& head) const;

  // The access mode of the translator call in progress.
  MPxFileTranslator::FileAccessMode currentMode = MPxFileTranslator::kUnknownAccessMode;

 private:
  std::vector<TranslatorEntry> mEntries;
};

// A translator object made by the entry's creator; null when the creator fails.
std::unique_ptr<MPxFileTranslator> makeTranslator(const TranslatorEntry& entry);

}  // namespace mimpl
