// From sources to archives: compiles, writes the description and encodes the assembly.
#pragma once

#include <string>

#include "mvn/asm/container.h"

namespace mvn::mvnar {

// A graph source (JSON text); files it names are read relative to `sourceDirectory`. Throws SourceError.
asm_::Archive packSource(const std::string& sourceText, const std::string& sourceDirectory);
// A hand-written description, copied verbatim, with the assembly of an assembly-only source.
asm_::Archive packRaw(const std::string& descriptionXml, const std::string& assemblySourceText,
                      const std::string& sourceDirectory);

}  // namespace mvn::mvnar
