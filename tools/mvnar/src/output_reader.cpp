/*
 * Reads one graph output from the source into two forms: the description, with labels and other
 * texts, and the assembly entry, with the compiled node index. compileNodes must have run first,
 * because the node name is resolved through its tables and its result kind decides whether the
 * output type fits. The description is filled and checked first, then the assembly entry is copied
 * from it, with different values where the output is not an image.
 */
#include "graph_parts.h"
#include "mvnar/channel_usages.h"
#include "mvnar/pixel_format_names.h"
#include "mvnar/system_inputs.h"

namespace mvn::mvnar {

using asm_::IOType;

namespace {

// Takes a name or a numeric code. The names cover just the table in the format name list, so a
// code outside it can be given only as a number, and it must be one the assembly library
// recognises.
uint32_t readFormat(const SourceNode& source) {
  uint32_t format = 0;
  if (source.isString()) {
    if (!parsePixelFormatName(source.string(), format))
      source.fail("unknown format '" + source.string() + "' (one of " + pixelFormatNameList() + ")");
    return format;
  }
  format = source.uint32();
  if (!asm_::isUncompressedFormat(format) && !asm_::isCompressedFormat(format))
    source.fail("unknown pixel format code " + std::to_string(format));
  return format;
}

int32_t log2Exact(const SourceNode& source) {
  int32_t pixels = source.int32();
  // 2048 gives 11 and 1 gives 0; zero, negative sizes and values such as 3 match no power and
  // fail.
  for (int32_t log = 0; log <= 13; ++log)
    if (pixels == (1 << log)) return log;
  source.fail("size must be a power of two from 1 to 8192");
}

// "size": {"relative": [dx, dy]} (log2 offsets from "$outputsize", -8..8) or {"absolute": [w, h]}
// (pixels, powers of two). Without it the output follows "$outputsize".
void readSize(const SourceNode& source, OutputDescription& out) {
  source.allowKeys({"relative", "absolute"});
  auto relative = source.find("relative");
  auto absolute = source.find("absolute");
  // Equal presence means both or neither was given, and both cases are refused.
  if (relative.has_value() == absolute.has_value()) source.fail("give either 'relative' or 'absolute'");
  auto parts = (relative ? *relative : *absolute).elements();
  if (parts.size() != 2) (relative ? *relative : *absolute).fail("expected an array of 2 integers");
  out.relativeSize = relative.has_value();
  if (relative) {
    // Offsets are in log2 steps: [0, -1] keeps the width and halves the height.
    out.widthLog2 = parts[0].int32();
    out.heightLog2 = parts[1].int32();
    for (size_t k = 0; k < 2; ++k)
      if (parts[k].int32() < -8 || parts[k].int32() > 8) parts[k].fail("relative size must be within -8..8");
  } else {
    out.widthLog2 = log2Exact(parts[0]);
    out.heightLog2 = log2Exact(parts[1]);
  }
}

}  // namespace

CompiledOutput readOutput(GraphScope& scope, const std::string& identifier, const SourceNode& source,
                          const CompiledNodes& nodes) {
  bool assemblyOnly = scope.package.assemblyOnly;
  // The permitted keys depend on the mode: an assembly-only source may state a uid but none of the
  // texts that belong in a description.
  if (assemblyOnly)
    source.allowKeys({"uid", "node", "type", "format", "mipmaps", "size"});
  else
    source.allowKeys({"node", "type", "format", "mipmaps", "size", "label", "group", "visibleif", "usage",
                      "typegui", "usertag"});
  CompiledOutput compiled;
  OutputDescription& out = compiled.description;
  out.identifier = identifier;
  // Without "type" the output keeps the default type of OutputDescription.
  if (auto type = source.find("type")) {
    if (!asm_::parseIOTypeName(type->string(), out.type)) type->fail("unknown type '" + type->string() + "'");
    if (out.type == IOType::String) type->fail("an output cannot be a string");
  }
  out.uid = scope.assignUid(source, "output", identifier);

  SourceNode nodeName = source.member("node");
  auto node = nodes.indexByName.find(nodeName.string());
  if (node == nodes.indexByName.end()) nodeName.fail("unknown node '" + nodeName.string() + "'");
  // `results` runs parallel to the compiled nodes, so the index found by name serves for both.
  asm_::ResultKind result = nodes.results[node->second];
  bool isImage = out.type == IOType::Image;
  if (isImage && result == asm_::ResultKind::Value)
    nodeName.fail("type mismatch: node '" + nodeName.string() + "' gives a value; the output needs an image");
  if (!isImage && result != asm_::ResultKind::Value)
    nodeName.fail("type mismatch: node '" + nodeName.string() + "' gives an image; the output needs a " +
                  asm_::ioTypeName(out.type) + " value");

  if (isImage) {
    // The default format follows the node: one channel for a grayscale result, four for color. An
    // explicit "format" replaces it.
    out.format = result == asm_::ResultKind::Gray ? asm_::PixelFormat::L8 : asm_::PixelFormat::RGBA8;
    if (auto format = source.find("format")) out.format = readFormat(*format);
    if (auto mipmaps = source.find("mipmaps")) out.mipmaps = mipmaps->uint32();
    if (auto size = source.find("size")) readSize(*size, out);
  } else {
    out.relativeSize = false;
    // Image settings on a value output are refused rather than ignored, and the error points at
    // the offending key.
    for (const char* key : {"format", "mipmaps", "size"})
      if (source.find(key)) source.failKey(key, std::string("'") + key + "' needs an image output");
  }

  if (!assemblyOnly) {
    out.label = source.stringOr("label", identifier);
    out.visibleIf = source.stringOr("visibleif", "");
    out.userTag = source.stringOr("usertag", "");
    if (auto group = source.find("group")) {
      // The source names a group, but what gets stored is the label the scope has for it.
      const std::string* label = scope.findGroupLabel(group->string());
      if (!label) group->fail("unknown group '" + group->string() + "'");
      out.group = *label;
    }
    // An explicit "usage" wins; without one, an identifier that is itself a channel usage serves
    // as the single channel.
    if (auto usage = source.find("usage"))
      out.channels = readChannels(*usage);
    else if (isChannelUsage(identifier))
      out.channels = {identifier};
    if (auto typeGui = source.find("typegui")) {
      out.typeGui = typeGui->string();
      if (out.typeGui != "boolean" || out.type != IOType::Int)
        typeGui->fail("'typegui' can only be \"boolean\", on an int output");
    }
  }

  asm_::GraphOutput& assembly = compiled.assembly;
  assembly.uid = out.uid;
  assembly.identifier = out.identifier;
  assembly.type = out.type;
  // A value output has no pixel format and carries 0.
  assembly.format = isImage ? out.format : 0;
  assembly.mipmaps = out.mipmaps;
  // A value output computes the images it reads at the graph's "$outputsize", like the image outputs.
  assembly.relativeSize = isImage ? out.relativeSize : true;
  assembly.widthLog2 = out.widthLog2;
  assembly.heightLog2 = out.heightLog2;
  assembly.node = node->second;
  // An output of absolute size does not depend on "$outputsize", so it gets no size input; a graph
  // without that input leaves the field at its default.
  if (assembly.relativeSize)
    if (const InputDescription* size = scope.findInput(OutputSizeInput)) assembly.sizeInputUid = size->uid;
  return compiled;
}

}  // namespace mvn::mvnar
