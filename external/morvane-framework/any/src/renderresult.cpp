/*
 * Holds the two kinds of render result: an image result, which carries a texture together with the
 * duty to release it, and numerical results, which carry one scalar or vector and can print it. An
 * image result that still has ownership when destroyed queues its texture on the engine; handing
 * the texture out first cancels that. The numerical class is a template defined here, so the
 * instantiations at the end fix which value types can be linked from elsewhere.
 */
#include "morvane/framework/renderresult.h"

#include "details/detailsassert.h"
#include "details/detailsengine.h"

#include <locale>

namespace MorvaneAir {

namespace {

// Declared without a definition, so a value type that has no specialization fails to compile
// instead of getting a wrong type code.
template <typename T> struct NumericalType;
template <> struct NumericalType<float> { static constexpr UInt value = MorvaneIOType_Float; };
template <> struct NumericalType<Math::Vector2<float>> { static constexpr UInt value = MorvaneIOType_Float2; };
template <> struct NumericalType<Math::Vector3<float>> { static constexpr UInt value = MorvaneIOType_Float3; };
template <> struct NumericalType<Math::Vector4<float>> { static constexpr UInt value = MorvaneIOType_Float4; };
template <> struct NumericalType<int> { static constexpr UInt value = MorvaneIOType_Integer; };
template <> struct NumericalType<Math::Vector2<int>> { static constexpr UInt value = MorvaneIOType_Integer2; };
template <> struct NumericalType<Math::Vector3<int>> { static constexpr UInt value = MorvaneIOType_Integer3; };
template <> struct NumericalType<Math::Vector4<int>> { static constexpr UInt value = MorvaneIOType_Integer4; };

template <typename S> void writeComponent(ostringstream& stream, S value) {
  if constexpr (std::is_same<S, float>::value)
    stream << static_cast<double>(value);
  else
    stream << value;
}

// Scalars land here; for vectors the overloads below are more specialized and win overload
// resolution.
template <typename T> void writeComponents(ostringstream& stream, const T& value) { writeComponent(stream, value); }
template <typename S> void writeComponents(ostringstream& stream, const Math::Vector2<S>& v) {
  writeComponent(stream, v.x), stream << ',', writeComponent(stream, v.y);
}
template <typename S> void writeComponents(ostringstream& stream, const Math::Vector3<S>& v) {
  writeComponent(stream, v.x), stream << ',', writeComponent(stream, v.y), stream << ',', writeComponent(stream, v.z);
}
template <typename S> void writeComponents(ostringstream& stream, const Math::Vector4<S>& v) {
  writeComponent(stream, v.x), stream << ',', writeComponent(stream, v.y), stream << ',', writeComponent(stream, v.z),
      stream << ',', writeComponent(stream, v.w);
}

}  // namespace

RenderResultBase::~RenderResultBase() = default;

RenderResultImage::RenderResultImage(const TextureAgnostic& texture, MorvaneContext_* context, Details::Engine* engine)
    : RenderResultBase(MorvaneIOType_Image), mTexture(texture), mContext(context), mEngine(engine) {
  // The destructor dereferences the engine without a test of its own.
  MORVANE_ASSERT(mEngine!=nullptr);
}

RenderResultImage::~RenderResultImage() {
  // False after releaseTexture(), so a texture that was handed out is not released a second time.
  if (mOwnership) mEngine->enqueueRelease(mTexture);
}

TextureAgnostic RenderResultImage::releaseTexture() {
  // Ownership can be given away once; a second call trips this assertion.
  MORVANE_ASSERT(haveOwnership());
  mOwnership = false;
  return mTexture;
}

template <typename T>
RenderResultNumerical<T>::RenderResultNumerical(const T& value)
    : RenderResultNumericalBase(NumericalType<T>::value), mValue(value) {}

template <typename T> string RenderResultNumerical<T>::valueToText() const {
  ostringstream stream;
  stream.imbue(std::locale::classic());  // a decimal point and no digit grouping, whatever the global locale
  writeComponents(stream, mValue);
  return stream.str();
}

// The definitions are visible only in this translation unit, so a new value type needs a line here
// as well as a NumericalType specialization.
template class RenderResultNumerical<float>;
template class RenderResultNumerical<Math::Vector2<float>>;
template class RenderResultNumerical<Math::Vector3<float>>;
template class RenderResultNumerical<Math::Vector4<float>>;
template class RenderResultNumerical<int>;
template class RenderResultNumerical<Math::Vector2<int>>;
template class RenderResultNumerical<Math::Vector3<int>>;
template class RenderResultNumerical<Math::Vector4<int>>;

}  // namespace MorvaneAir
