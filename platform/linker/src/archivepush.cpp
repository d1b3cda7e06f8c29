/*
 * Unpacks an archive held in memory and passes its parts to the context's callbacks in a fixed
 * order: description, assembly, extras. All checks and conversions that can fail come first, so a
 * receiver never sees part of a bad archive.
 */
#include "archivepush.h"

#include <string>
#include <vector>

#include "linkerstate.h"
#include "mvn/asm/assembly.h"
#include "mvn/asm/consistency.h"
#include "mvn/asm/container.h"
#include "mvn/asm/utf.h"

namespace mvn::linker {

namespace {

using WideName = std::vector<unsigned short>;

// Fails on a name that utf8ToUtf16 refuses. The closing zero is needed because the callbacks get
// no name length.
bool wideName(const std::string& name, WideName& out) {
  std::u16string wide;
  if (!asm_::utf8ToUtf16(name, wide)) return false;
  out.assign(wide.begin(), wide.end());
  out.push_back(0);
  return true;
}

}  // namespace

bool pushArchive(MorvaneLinkerHandle* handle, const void* data, size_t size) {
  asm_::Archive archive;
  asm_::Assembly assembly;
  std::string error;
  // The order matters: decoding reads the bytes that readArchive filled in, and the consistency
  // check needs the decoded assembly.
  if (!asm_::readArchive(data, size, archive, error) ||
      !asm_::decodeAssembly(archive.assembly.data.data(), archive.assembly.data.size(), assembly, error) ||
      !asm_::checkConsistency(archive.description.data, assembly, error))
    return false;

  // Every name is converted before the first callback, so that a failure calls nothing.
  WideName descriptionName, assemblyName;
  std::vector<WideName> extraNames(archive.extras.size());
  if (!wideName(archive.description.name, descriptionName) || !wideName(archive.assembly.name, assemblyName))
    return false;
  for (size_t k = 0; k < archive.extras.size(); ++k)
    if (!wideName(archive.extras[k].name, extraNames[k])) return false;

  // A callback left unset is skipped, and the push still succeeds. The pointers passed lead into
  // this function's locals, so a receiver must copy what it wants to keep.
  const ContextSettings& callbacks = *handle->settings;
  if (callbacks.archiveXml) callbacks.archiveXml(handle, descriptionName.data(), archive.description.data.c_str());
  if (callbacks.archiveAsm)
    callbacks.archiveAsm(handle, assemblyName.data(), archive.assembly.data.data(), archive.assembly.data.size());
  if (callbacks.archiveExtra)
    for (size_t k = 0; k < archive.extras.size(); ++k)
      callbacks.archiveExtra(handle, extraNames[k].data(), archive.extras[k].data.data(), archive.extras[k].data.size());
  return true;
}

}  // namespace mvn::linker
