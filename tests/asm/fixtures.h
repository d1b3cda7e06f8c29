// Small valid assemblies, descriptions and archives built in code, shared by the format, linker and
// fuzz-seed targets.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "mvn/asm/assembly.h"
#include "mvn/asm/binary.h"
#include "mvn/asm/container.h"

namespace mvn::asm_::fixtures {

// A node of op `op` with every parameter at its table default except those in `params`.
Node makeNode(const std::string& op, const std::map<std::string, ParamSource>& params = {},
              std::vector<uint32_t> imageInputs = {});
ParamSource bind(uint32_t inputUid);
ParamSource constant(Value value);

// One graph "pkg://sample": inputs "$outputsize" (uid base+1, int2), "tint" (base+2, float4),
// "scale" (base+3, int), "photo" (base+4, image); nodes uniform <- tint, perlin <- scale, image <- photo,
// blend(uniform over perlin, masked by the image), value; outputs "basecolor" (base+10, image of the
// blend), "height" (base+11, image of the perlin node) and "mean" (base+12, float of the value node).
Graph sampleGraph(uint32_t uidBase, const std::string& url = "pkg://sample");
// Package 7 holding sampleGraph(100).
Assembly sampleAssembly();
// A description naming every input and output of `assembly` with its uid, identifier and type.
std::string describe(const Assembly& assembly);
// description.xml + package.mvnasm of sampleAssembly() + an icon "icons/sample.png".
Archive sampleArchive();
// The engine binary of sampleGraph(100) pushed once (graph uid 0x80000001), all outputs kept, plus a
// created output 0x40000001 that flips and remaps the base colour.
Binary sampleBinary();

}  // namespace mvn::asm_::fixtures
