#pragma once
// The shading-node override creators registered by classification and registrant id, and which
// of them draws a node type.
#include <maya/MDrawRegistry.h>

#include <string>
#include <vector>

namespace mimpl {
namespace render {

struct OverrideCreator {
  std::string classification;
  std::string registrant;
  std::string plugin;  // the plug-in that registered it, empty otherwise
  MHWRender::MDrawRegistry::ShadingNodeOverrideCreator creator;
};

class OverrideCreators {
 public:
  static OverrideCreators& get();
  bool add(const OverrideCreator& creator);
  bool remove(const std::string& classification, const std::string& registrant);
  // The creator for a node type's classification ("a:drawdb/shader/x:b"): the one whose
  // classification is the longest equal to, or a "/"-separated prefix of, a "drawdb/" element.
  const OverrideCreator* forNodeClassification(const std::string& classification) const;
  std::vector<OverrideCreator> registeredBy(const std::string& plugin) const;

 private:
  std::vector<OverrideCreator> mCreators;
};

}  // namespace render
}  // namespace mimpl
