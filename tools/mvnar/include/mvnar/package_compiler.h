// Compiles a graph source into the package's description model, its assembly and its files.
#pragma once

#include <string>
#include <vector>

#include "mvn/asm/assembly.h"
#include "mvn/asm/container.h"
#include "mvnar/package_model.h"
#include "mvnar/source_document.h"

namespace mvn::mvnar {

enum class SourceKind {
  Package,       // a full source: the packer assigns uids, adds the system and global inputs, ...
  AssemblyOnly,  // the assembly part only, with explicit uids, for a hand-written description
};

struct CompiledPackage {
  PackageDescription description;  // empty for assembly-only sources
  asm_::Assembly assembly;
  std::vector<asm_::ArchiveFile> files;  // icons, or an assembly-only source's "files"
};

// Files that the source names are read relative to `sourceDirectory`. Throws SourceError.
CompiledPackage compilePackage(const SourceDocument& source, const std::string& sourceDirectory, SourceKind kind);

}  // namespace mvn::mvnar
