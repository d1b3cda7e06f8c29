// Results of computed outputs: engine images and numerical values.
#pragma once

#include "morvane/framework/callbacks.h"
#include "morvane/framework/platform.h"
#include "morvane/framework/types.h"

// Only pointers to the context and the engine are kept here, so forward declarations are enough.
struct MorvaneContext_;

namespace MorvaneAir {

namespace Details {
class Engine;
}

// The virtual destructor lets an owner holding only a base pointer delete a result and still have
// the image destructor give its texture back.
class RenderResultBase {
public:
  explicit RenderResultBase(UInt type) : mType(type) {}
  virtual ~RenderResultBase();

  UInt mType;  // MorvaneIOType of the result
};

class RenderResultImage : public RenderResultBase {
public:
  RenderResultImage(const TextureAgnostic& texture, MorvaneContext_* context, Details::Engine* engine);
  // Hands a texture it still owns to its engine's release queue.
  ~RenderResultImage() override;

  // Gives up ownership: the caller must have the texture released by the engine.
  TextureAgnostic releaseTexture();
  bool haveOwnership() const { return mOwnership; }
  const TextureAgnostic& getTexture() const { return mTexture; }
  MorvaneContext_* getContext() const { return mContext; }
  Details::Engine* getEngine() const { return mEngine; }

protected:
  TextureAgnostic mTexture;
  // True from construction, so a result that is dropped without releaseTexture still returns its
  // texture to the engine.
  bool mOwnership = true;
  MorvaneContext_* mContext;
  // Used by the destructor while the texture is still owned, so the engine must be alive until
  // then.
  Details::Engine* mEngine;
};

class RenderResultNumericalBase : public RenderResultBase {
public:
  using RenderResultBase::RenderResultBase;
  virtual string valueToText() const = 0;
  // Points into this object and is valid only while the result lives; rawSize gives the byte
  // count, for example 12 for Vector3<float>.
  virtual const void* rawValue() const = 0;
  virtual std::size_t rawSize() const = 0;
};

template <typename T> class RenderResultNumerical : public RenderResultNumericalBase {
public:
  explicit RenderResultNumerical(const T& value);
  string valueToText() const override;
  const void* rawValue() const override { return &mValue; }
  std::size_t rawSize() const override { return sizeof(T); }

  T mValue;
};

// The members defined outside the class are instantiated once, in a source file. A further value
// type needs a line here and a matching instantiation there.
extern template class RenderResultNumerical<float>;
extern template class RenderResultNumerical<Math::Vector2<float>>;
extern template class RenderResultNumerical<Math::Vector3<float>>;
extern template class RenderResultNumerical<Math::Vector4<float>>;
extern template class RenderResultNumerical<int>;
extern template class RenderResultNumerical<Math::Vector2<int>>;
extern template class RenderResultNumerical<Math::Vector3<int>>;
extern template class RenderResultNumerical<Math::Vector4<int>>;

}  // namespace MorvaneAir
