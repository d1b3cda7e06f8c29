#pragma once
// The parameters of a shader instance and what is bound to them. A bound texture or sampler state
// keeps a reference, so it outlives its release by the code that acquired it while it is bound.
#include <maya/MShaderManager.h>

#include <string>
#include <vector>

namespace mimpl {
namespace render {

struct ShaderParameter {
  std::string name;
  MHWRender::MShaderInstance::ParameterType type;
  std::vector<float> values;
  MHWRender::MTexture* texture = nullptr;
  const MHWRender::MSamplerState* sampler = nullptr;
};

struct ShaderData {
  std::string fragment;
  std::vector<ShaderParameter> parameters;

  ~ShaderData();
  ShaderParameter* find(const std::string& name);
  // The first parameter of a type, in declaration order.
  const ShaderParameter* firstOfType(MHWRender::MShaderInstance::ParameterType type) const;
};

// The parameter type of a fragment property type ("float2", "texture2", ...).
MHWRender::MShaderInstance::ParameterType parameterTypeOf(const std::string& fragmentType);

}  // namespace render
}  // namespace mimpl
