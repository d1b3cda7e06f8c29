/*
 * Prints the operation table as text: a heading line per operation, then a table of its parameters
 * and one of its image inputs. The content comes straight from opTable(), so a new operation shows
 * up here without a change.
 */
#include "mvnar/op_listing.h"

#include "mvn/asm/optable.h"
#include "mvnar/text_table.h"
#include "mvnar/value_text.h"

namespace mvn::mvnar {

namespace {

const char* resultName(asm_::ResultKind kind) {
  switch (kind) {
    case asm_::ResultKind::Color: return "color image";
    case asm_::ResultKind::Gray: return "grayscale image";
    case asm_::ResultKind::Value: return "value";
  }
  // Reached just for a kind outside the cases above.
  return "?";
}

}  // namespace

void listOperations(std::ostream& out) {
  for (const asm_::OpSpec& op : asm_::opTable()) {
    out << op.name << " -> " << resultName(op.result) << ": " << op.doc << '\n';
    // Skipped when empty, so that no table header stands alone.
    if (!op.params.empty()) {
      // Image parameters show a hint in place of a default, and strings are quoted so that an
      // empty default stays visible.
      TextTable params({"parameter", "type", "default", ""});
      for (const auto& p : op.params)
        params.add({p.name, asm_::ioTypeName(p.type),
                    p.type == asm_::IOType::Image ? "(bind to an image input)"
                    : p.type == asm_::IOType::String ? "\"" + formatValue(p.defaultValue) + "\""
                                                     : formatValue(p.defaultValue),
                    p.doc});
      params.print(out, "    ");
    }
    if (!op.imageInputs.empty()) {
      TextTable inputs({"image input", "", ""});
      for (const auto& in : op.imageInputs) inputs.add({in.name, in.required ? "required" : "optional", in.doc});
      inputs.print(out, "    ");
    }
    out << '\n';
  }
}

}  // namespace mvn::mvnar
