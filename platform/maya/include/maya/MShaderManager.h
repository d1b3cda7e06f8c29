#pragma once
// Shader instances built from fragment graphs, the values bound to their parameters, and the
// mappings between node attributes and shader parameters.
#include <maya/MStateManager.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MViewport2Renderer.h>

#include <memory>
#include <vector>

namespace mimpl {
namespace render {
struct ShaderData;
}
}  // namespace mimpl

OPENMAYA_NAMESPACE_OPEN
namespace MHWRender {

class MTexture;
class MSamplerState;

class MTextureAssignment {
 public:
  MTexture* texture = nullptr;
};

class MShaderInstance {
 public:
  enum ParameterType {
    kInvalid,
    kBoolean,
    kInteger,
    kFloat,
    kFloat2,
    kFloat3,
    kFloat4,
    kFloat4x4Row,
    kFloat4x4Col,
    kTexture1,
    kTexture2,
    kTexture3,
    kTextureCube,
    kSampler
  };

  // The parameters in the order the fragment graph declares them.
  void parameterList(MStringArray& list) const;
  ParameterType parameterType(const MString& parameterName) const;
  // Each fails with kInvalidParameter for an unknown name or a parameter of another type.
  MStatus setParameter(const MString& parameterName, bool value);
  MStatus setParameter(const MString& parameterName, int value);
  MStatus setParameter(const MString& parameterName, float value);
  MStatus setParameter(const MString& parameterName, const float* value);
  MStatus setParameter(const MString& parameterName, MTextureAssignment& textureAssignment);
  MStatus setParameter(const MString& parameterName, const MSamplerState& sampler);

  // Internal.
  explicit MShaderInstance(std::unique_ptr<mimpl::render::ShaderData> data);
  ~MShaderInstance();
  mimpl::render::ShaderData& data() const { return *mData; }

 private:
  MShaderInstance(const MShaderInstance&) = delete;
  MShaderInstance& operator=(const MShaderInstance&) = delete;
  std::unique_ptr<mimpl::render::ShaderData> mData;
};

class MAttributeParameterMapping {
 public:
  MAttributeParameterMapping(const MString& parameterName, const MString& attributeName, bool allowConnection,
                             bool allowRename);
  const MString& parameterName() const;
  const MString& attributeName() const;
  // The parameter's name in the shader built for the node; empty until the shader exists.
  const MString& resolvedParameterName() const;
  bool allowConnection() const;
  bool allowRename() const;

  // Internal: set when the shader is built.
  void setResolvedParameterName(const MString& name);

 private:
  MString mParameterName, mAttributeName, mResolvedParameterName;
  bool mAllowConnection, mAllowRename;
};

class MAttributeParameterMappingList {
 public:
  void append(const MAttributeParameterMapping& mapping);
  void clear();
  unsigned int length() const;
  const MAttributeParameterMapping* getMapping(unsigned int index) const;
  const MAttributeParameterMapping* findByParameterName(const MString& parameterName) const;
  const MAttributeParameterMapping* findByAttributeName(const MString& attributeName) const;

  // Internal.
  MAttributeParameterMapping* mapping(unsigned int index);

 private:
  std::vector<MAttributeParameterMapping> mMappings;
};

}  // namespace MHWRender
OPENMAYA_NAMESPACE_CLOSE
