// Reads typed constants from source values: numbers for scalars, arrays for vectors, text for strings.
#pragma once

#include "mvn/asm/types.h"
#include "mvnar/source_document.h"

namespace mvn::mvnar {

// Fails (SourceError at the node) when the value does not have the shape of `type` or is out of range.
asm_::Value readValue(const SourceNode& node, asm_::IOType type);
// The zero of a type: 0 in every component, "" for strings, the image placeholder for images.
asm_::Value zeroValue(asm_::IOType type);
// "float3 (an array of 3 numbers)" and the like, for messages.
std::string describeType(asm_::IOType type);

}  // namespace mvn::mvnar
