// Helpers of the framework tests: packages built from inline description text (no linker needed).
#pragma once

#include "morvane/framework/graph.h"
#include "morvane/framework/package.h"

#include <memory>
#include <string>

namespace MorvaneTest {

using namespace MorvaneAir;

struct PackageDeleter {
  void operator()(PackageDesc* package) const { deleteObject(package); }
};
using PackagePtr = std::unique_ptr<PackageDesc, PackageDeleter>;

inline OutputOptions allFormats() {
  OutputOptions options;
  options.mAllowedFormats = 0xFFFFFFFFu;
  options.mMipmap = 0;
  return options;
}

// A package from description text with a small fake assembly.
inline PackagePtr packageFromXml(const std::string& xml, const OutputOptions& options = allFormats()) {
  static const char assembly[] = "ASM";
  return PackagePtr(newObject<PackageDesc>(assembly, sizeof(assembly) - 1, xml.c_str(), options));
}

// One graph with the given outputs and inputs element contents.
inline std::string graphXml(const std::string& outputs, const std::string& inputs = "",
                            const std::string& extra = "", const std::string& attributes = "pkgurl=\"pkg://g\"") {
  return "<graph " + attributes + "><outputs>" + outputs + "</outputs><inputs>" + inputs + "</inputs>" + extra +
         "</graph>";
}

inline std::string descriptionXml(const std::string& graphs, const std::string& global = "") {
  return "<mvndescription asmuid=\"77\">" + global + "<graphs>" + graphs + "</graphs></mvndescription>";
}

inline std::string imageOutput(unsigned uid, const std::string& more = "") {
  return "<output uid=\"" + std::to_string(uid) + "\" identifier=\"out" + std::to_string(uid) +
         "\" type=\"5\" format=\"0\" width=\"256\" height=\"256\" " + more + "/>";
}

// Elements nested `depth` levels deep.
inline std::string deeplyNested(std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += "<n>";
  for (std::size_t i = 0; i < depth; ++i) text += "</n>";
  return text;
}

}  // namespace MorvaneTest
