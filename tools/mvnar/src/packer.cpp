#include "mvnar/packer.h"

#include "mvn/asm/assembly.h"
#include "mvnar/description_writer.h"
#include "mvnar/package_compiler.h"

namespace mvn::mvnar {

namespace {

asm_::Archive archiveOf(std::string description, const CompiledPackage& package) {
  asm_::Archive archive;
  archive.description = {asm_::DescriptionEntryName, std::move(description)};
  archive.assembly = {asm_::AssemblyEntryName, asm_::encodeAssembly(package.assembly)};
  archive.extras = package.files;
  return archive;
}

}  // namespace

asm_::Archive packSource(const std::string& sourceText, const std::string& sourceDirectory) {
  SourceDocument document(sourceText);
  CompiledPackage package = compilePackage(document, sourceDirectory, SourceKind::Package);
  return archiveOf(writeDescription(package.description), package);
}

asm_::Archive packRaw(const std::string& descriptionXml, const std::string& assemblySourceText,
                      const std::string& sourceDirectory) {
  SourceDocument document(assemblySourceText);
  CompiledPackage package = compilePackage(document, sourceDirectory, SourceKind::AssemblyOnly);
  return archiveOf(descriptionXml, package);
}

}  // namespace mvn::mvnar
