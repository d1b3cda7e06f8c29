/*
 * Reads one preset of a graph, resolving each identifier to an input of the scope and storing its
 * uid and type with the value as text.
 */
#include "graph_parts.h"
#include "mvnar/value_reader.h"
#include "mvnar/value_text.h"

namespace mvn::mvnar {

PresetDescription readPreset(GraphScope& scope, const SourceNode& source) {
  source.allowKeys({"label", "description", "values"});
  PresetDescription preset;
  preset.label = source.member("label").string();
  preset.description = source.stringOr("description", "");
  for (const auto& [identifier, value] : source.member("values").members()) {
    const InputDescription* input = scope.findInput(identifier);
    if (!input) value.fail("unknown input '" + identifier + "'");
    PresetEntry entry{identifier, input->uid, input->type, ""};
    // Parsing and formatting again checks the value against the input's type and gives it one
    // uniform spelling; an image value is kept as the string it is.
    entry.value = input->type == asm_::IOType::Image ? value.string() : formatValue(readValue(value, input->type));
    preset.entries.push_back(std::move(entry));
  }
  return preset;
}

}  // namespace mvn::mvnar
