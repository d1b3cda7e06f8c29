/*
 * Holds the named parameters of a shader and lets callers list, query and set them. Setters look
 * the parameter up by name and refuse it with kInvalidParameter when the name is unknown or the
 * type does not fit. Plain values are then stored as floats, textures and samplers as counted
 * references. Those references belong to the viewport's texture and sampler stores, and ShaderData
 * gives them back when it is destroyed.
 */
#include "render/shaderdata.h"
#include "render/viewport.h"

#include <maya/MShaderManager.h>

#include <algorithm>

namespace mimpl {
namespace render {

using MHWRender::MShaderInstance;

// Matches the whole string, case included; a name outside the table gives kInvalid.
MShaderInstance::ParameterType parameterTypeOf(const std::string& t) {
  const std::pair<const char*, MShaderInstance::ParameterType> types[] = {
      {"bool", MShaderInstance::kBoolean},         {"int", MShaderInstance::kInteger},
      {"float", MShaderInstance::kFloat},          {"float2", MShaderInstance::kFloat2},
      {"float3", MShaderInstance::kFloat3},        {"float4", MShaderInstance::kFloat4},
      {"float4x4row", MShaderInstance::kFloat4x4Row}, {"float4x4col", MShaderInstance::kFloat4x4Col},
      {"texture1", MShaderInstance::kTexture1},    {"texture2", MShaderInstance::kTexture2},
      {"texture3", MShaderInstance::kTexture3},    {"textureCube", MShaderInstance::kTextureCube},
      {"sampler", MShaderInstance::kSampler}};
  for (auto& p : types)
    if (t == p.first) return p.second;
  return MShaderInstance::kInvalid;
}

ShaderData::~ShaderData() {
  // The stores live in the viewport, so without one there is nothing to release into and the
  // pointers are simply dropped.
  Viewport* v = viewport();
  if (!v) return;
  for (auto& p : parameters) {
    if (p.texture) v->textures().release(p.texture);
    if (p.sampler) v->samplers().release(p.sampler);
  }
}

// The result points into the parameter vector, so it must not be kept once that vector changes
// size or is destroyed.
ShaderParameter* ShaderData::find(const std::string& name) {
  for (auto& p : parameters)
    if (p.name == name) return &p;
  return nullptr;
}

const ShaderParameter* ShaderData::firstOfType(MShaderInstance::ParameterType type) const {
  for (auto& p : parameters)
    if (p.type == type) return &p;
  return nullptr;
}

}  // namespace render
}  // namespace mimpl

OPENMAYA_NAMESPACE_OPEN
namespace MHWRender {

namespace {
// Number of floats the pointer overload of setParameter reads. Bool, int, float, textures and
// samplers give 0, which that overload treats as a type mismatch, so a single float has to go
// through its own overload.
unsigned int floatCount(MShaderInstance::ParameterType type) {
  switch (type) {
    case MShaderInstance::kFloat2: return 2;
    case MShaderInstance::kFloat3: return 3;
    case MShaderInstance::kFloat4: return 4;
    case MShaderInstance::kFloat4x4Row:
    case MShaderInstance::kFloat4x4Col: return 16;
    default: return 0;
  }
}
bool isTexture(MShaderInstance::ParameterType type) {
  return type == MShaderInstance::kTexture1 || type == MShaderInstance::kTexture2 ||
         type == MShaderInstance::kTexture3 || type == MShaderInstance::kTextureCube;
}
}  // namespace

MShaderInstance::MShaderInstance(std::unique_ptr<mimpl::render::ShaderData> data) : mData(std::move(data)) {}
MShaderInstance::~MShaderInstance() = default;

void MShaderInstance::parameterList(MStringArray& list) const {
  list.clear();
  for (auto& p : mData->parameters) list.append(p.name.c_str());
}

MShaderInstance::ParameterType MShaderInstance::parameterType(const MString& parameterName) const {
  mimpl::render::ShaderParameter* p = mData->find(parameterName.asChar());
  return p ? p->type : kInvalid;
}

MStatus MShaderInstance::setParameter(const MString& parameterName, bool value) {
  mimpl::render::ShaderParameter* p = mData->find(parameterName.asChar());
  if (!p || p->type != kBoolean) return MStatus::kInvalidParameter;
  // Booleans share the float storage: true becomes 1.0 and false 0.0.
  p->values.assign(1, value ? 1.0f : 0.0f);
  return MStatus::kSuccess;
}
MStatus MShaderInstance::setParameter(const MString& parameterName, int value) {
  mimpl::render::ShaderParameter* p = mData->find(parameterName.asChar());
  if (!p || p->type != kInteger) return MStatus::kInvalidParameter;
  p->values.assign(1, static_cast<float>(value));
  return MStatus::kSuccess;
}
MStatus MShaderInstance::setParameter(const MString& parameterName, float value) {
  mimpl::render::ShaderParameter* p = mData->find(parameterName.asChar());
  if (!p || p->type != kFloat) return MStatus::kInvalidParameter;
  p->values.assign(1, value);
  return MStatus::kSuccess;
}
MStatus MShaderInstance::setParameter(const MString& parameterName, const float* value) {
  mimpl::render::ShaderParameter* p = mData->find(parameterName.asChar());
  if (!p || !value || floatCount(p->type) == 0) return MStatus::kInvalidParameter;
  // The array carries no length, so the caller must supply at least floatCount floats, for example
  // 16 for a float4x4 parameter.
  p->values.assign(value, value + floatCount(p->type));
  return MStatus::kSuccess;
}

MStatus MShaderInstance::setParameter(const MString& parameterName, MTextureAssignment& textureAssignment) {
  mimpl::render::ShaderParameter* p = mData->find(parameterName.asChar());
  mimpl::render::Viewport* v = mimpl::render::viewport();
  if (!p || !isTexture(p->type) || !v) return MStatus::kInvalidParameter;
  MTexture* texture = textureAssignment.texture;
  // A null texture is accepted and clears the slot; any other must belong to this viewport's
  // store, which keeps its count.
  if (texture && !v->textures().owns(texture)) return MStatus::kInvalidParameter;
  // The new reference is taken before the old one is dropped. Assigning the texture that is
  // already set then goes from one reference to two and back, where the reverse order could let
  // the count reach zero in between.
  if (texture) v->textures().addReference(texture);
  if (p->texture) v->textures().release(p->texture);
  p->texture = texture;
  return MStatus::kSuccess;
}

MStatus MShaderInstance::setParameter(const MString& parameterName, const MSamplerState& sampler) {
  mimpl::render::ShaderParameter* p = mData->find(parameterName.asChar());
  mimpl::render::Viewport* v = mimpl::render::viewport();
  // The parameter keeps the address of the sampler, not a copy, so only an object held by the
  // viewport's sampler store is accepted.
  if (!p || p->type != kSampler || !v || !v->samplers().owns(&sampler)) return MStatus::kInvalidParameter;
  v->samplers().addReference(&sampler);
  if (p->sampler) v->samplers().release(p->sampler);
  p->sampler = &sampler;
  return MStatus::kSuccess;
}

}  // namespace MHWRender
OPENMAYA_NAMESPACE_CLOSE
