/*
 * Keeps translator entries in the order they were added, one per name, and picks a reader by
 * asking a fresh translator object from each entry about the file's first bytes, so that earlier
 * entries win ties.
 */
#include "system/translators.h"

#include <algorithm>

namespace mimpl {

bool TranslatorRegistry::add(const TranslatorEntry& entry) {
  // The name is the key for lookup and removal, so a second entry of the same name is refused, not
  // replaced.
  if (entry.name.empty() || !entry.creator || find(entry.name)) return false;
  mEntries.push_back(entry);
  return true;
}

bool TranslatorRegistry::remove(const std::string& name) {
  auto it = std::find_if(mEntries.begin(), mEntries.end(), [&](const TranslatorEntry& e) { return e.name == name; });
  if (it == mEntries.end()) return false;
  mEntries.erase(it);
  return true;
}

const TranslatorEntry* TranslatorRegistry::find(const std::string& name) const {
  for (auto& e : mEntries)
    if (e.name == name) return &e;
  return nullptr;
}

std::unique_ptr<MPxFileTranslator> makeTranslator(const TranslatorEntry& entry) {
  return std::unique_ptr<MPxFileTranslator>(static_cast<MPxFileTranslator*>(entry.creator()));
}

const TranslatorEntry* TranslatorRegistry::identify(const std::string& path, const std::string& head) const {
  MFileObject file;
  file.setRawFullName(path.c_str());
  const TranslatorEntry* possible = nullptr;
  // Translators may be added or removed by the calls below; work on a copy of the list.
  std::vector<TranslatorEntry> entries = mEntries;
  for (auto& e : entries) {
    std::unique_ptr<MPxFileTranslator> translator = makeTranslator(e);
    if (!translator || !translator->haveReadMethod()) continue;
    // identifyFile takes the size as a short, so a head of 10000 bytes is offered as its first
    // 4096.
    auto length = static_cast<short>(std::min<size_t>(head.size(), 4096));
    MPxFileTranslator::MFileKind kind = translator->identifyFile(file, head.data(), length);
    // Looked up again by name because e belongs to the local copy, which ends with this call; null
    // if the translator's own entry was removed meanwhile.
    if (kind == MPxFileTranslator::kIsMyFileType) return find(e.name);
    if (kind == MPxFileTranslator::kCouldBeMyFileType && !possible) possible = find(e.name);
  }
  return possible;
}

}  // namespace mimpl
