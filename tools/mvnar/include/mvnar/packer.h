// From sources to archives: compiles, writes the description, encodes the assembly and checks that the
// archive reads back as written.
#pragma once

#include <stdexcept>
#include <string>

namespace mvn::mvnar {

// The archive would not read back as it was written (its entries are not what they were meant to be).
class PackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The archive bytes of a graph source (JSON text); files it names are read relative to
// `sourceDirectory`. Throws SourceError for faults of the source, PackError when the archive would not
// read back whole and consistent.
std::string packSource(const std::string& sourceText, const std::string& sourceDirectory);
// A hand-written description, copied verbatim, with the assembly of an assembly-only source. The
// description's consistency with the assembly is left to the reader (tests use that), but the archive
// must read back with this description, this assembly and these files.
std::string packRaw(const std::string& descriptionXml, const std::string& assemblySourceText,
                    const std::string& sourceDirectory);

}  // namespace mvn::mvnar
