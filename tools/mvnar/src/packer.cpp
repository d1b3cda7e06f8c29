/*
 * Builds the bytes of a package archive from source text. Both entry points compile the source,
 * assemble an Archive and pass it to writeChecked, which returns the bytes only after reading them
 * back. packSource generates the description from the source, while packRaw takes the description
 * as given and compiles just the assembly.
 */
#include "mvnar/packer.h"

#include "mvn/asm/assembly.h"
#include "mvn/asm/consistency.h"
#include "mvn/asm/container.h"
#include "mvnar/description_writer.h"
#include "mvnar/package_compiler.h"

namespace mvn::mvnar {

namespace {

asm_::Archive archiveOf(std::string description, const CompiledPackage& package) {
  asm_::Archive archive;
  // Entries are told apart by name when read back, so description and assembly must carry these
  // fixed names.
  archive.description = {asm_::DescriptionEntryName, std::move(description)};
  archive.assembly = {asm_::AssemblyEntryName, asm_::encodeAssembly(package.assembly)};
  archive.extras = package.files;
  return archive;
}

// Names count as well as contents, since an entry under another name would be a different file.
bool sameFile(const asm_::ArchiveFile& a, const asm_::ArchiveFile& b) { return a.name == b.name && a.data == b.data; }

// Writes the archive and reads it back as the linker will: the same description, assembly and files must
// come out, and with `checkDescription` the description must agree with the assembly.
std::string writeChecked(const asm_::Archive& archive, bool checkDescription) {
  std::string bytes = asm_::writeArchive(archive);
  if (bytes.empty()) throw PackError("cannot write the archive: two files share a name or a name is empty");
  asm_::Archive back;
  std::string error;
  if (!asm_::readArchive(bytes.data(), bytes.size(), back, error))
    throw PackError("the archive would not read back: " + error);
  // The sizes are compared here so that the loop below can index both lists; `same` being false
  // stops it at once.
  bool same = sameFile(back.description, archive.description) && sameFile(back.assembly, archive.assembly) &&
              back.extras.size() == archive.extras.size();
  for (size_t k = 0; same && k < back.extras.size(); ++k) same = sameFile(back.extras[k], archive.extras[k]);
  if (!same) throw PackError("the archive would not read back as written: a file is taken for another entry");
  asm_::Assembly assembly;
  // Decodes the copy that was read back, not the package in memory, so encoding and container are
  // both exercised.
  if (!asm_::decodeAssembly(back.assembly.data.data(), back.assembly.data.size(), assembly, error))
    throw PackError("the assembly would not decode: " + error);
  if (checkDescription && !asm_::checkConsistency(back.description.data, assembly, error))
    throw PackError("the description does not match the assembly: " + error);
  return bytes;
}

}  // namespace

std::string packSource(const std::string& sourceText, const std::string& sourceDirectory) {
  SourceDocument document(sourceText);
  CompiledPackage package = compilePackage(document, sourceDirectory, SourceKind::Package);
  // The description and the assembly come from the same compilation, so a mismatch is an error
  // here.
  return writeChecked(archiveOf(writeDescription(package.description), package), true);
}

std::string packRaw(const std::string& descriptionXml, const std::string& assemblySourceText,
                    const std::string& sourceDirectory) {
  SourceDocument document(assemblySourceText);
  CompiledPackage package = compilePackage(document, sourceDirectory, SourceKind::AssemblyOnly);
  // The caller's description goes in unchanged; the one the compiler filled is not used, and
  // consistency is not enforced.
  return writeChecked(archiveOf(descriptionXml, package), false);
}

}  // namespace mvn::mvnar
