// Encoding of a Value, shared by the assembly and binary codecs: a u32 type followed by its
// components (f32 or i32 each), a string, or nothing for an image.
#pragma once

#include "bytereader.h"
#include "bytewriter.h"
#include "mvn/asm/types.h"

namespace mvn::asm_ {

void writeValue(ByteWriter& out, const Value& value);
// Throws DecodeError for an unknown type or a float that is not finite.
Value readValue(ByteReader& in);

}  // namespace mvn::asm_
