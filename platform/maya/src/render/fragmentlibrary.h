#pragma once
// The shade fragments and fragment graphs registered with the viewport, read from their XML: names,
// parameters (with types) and outputs, checked so that a graph only uses what its fragments have.
#include <string>
#include <vector>

namespace mimpl {
namespace render {

struct FragmentParameter {
  std::string name;
  std::string type;  // the XML element: "float2", "texture2", "sampler", ...
};

struct Fragment {
  std::string name;
  bool graph = false;
  std::vector<FragmentParameter> parameters;
  std::vector<std::string> outputs;

  const FragmentParameter* findParameter(const std::string& name) const;
  bool hasOutput(const std::string& name) const;
};

class FragmentLibrary {
 public:
  // Registers a shade fragment ("fragment" root) and returns its name; empty with `error` set when
  // the text is malformed or the name is taken.
  std::string addFragment(const std::string& xml, std::string& error);
  // Registers a fragment graph ("fragment_graph" root) whose fragments are registered already.
  std::string addGraph(const std::string& xml, std::string& error);
  const Fragment* find(const std::string& name) const;
  bool remove(const std::string& name);

 private:
  std::vector<Fragment> mFragments;
};

}  // namespace render
}  // namespace mimpl
