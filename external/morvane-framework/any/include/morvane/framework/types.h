// Basic value types shared by the whole framework.
#pragma once

#include <cstdint>
#include <cstddef>

namespace MorvaneAir {

using UInt = std::uint32_t;

// Value type number of inputs, outputs and engine values.
enum MorvaneIOType : unsigned int {
  MorvaneIOType_Float = 0,
  MorvaneIOType_Float2 = 1,
  MorvaneIOType_Float3 = 2,
  MorvaneIOType_Float4 = 3,
  MorvaneIOType_Integer = 4,
  MorvaneIOType_Image = 5,
  MorvaneIOType_String = 6,
  MorvaneIOType_Unused = 7,
  MorvaneIOType_Integer2 = 8,
  MorvaneIOType_Integer3 = 9,
  MorvaneIOType_Integer4 = 10
};

// Number of numerical components of a value type; 0 for images, strings and unknown numbers.
unsigned componentCount(unsigned type);

// True for the float kinds (float to float4).
inline bool isFloatKind(unsigned type) { return type < 4; }

namespace Math {
template <typename T> struct Vector2 { T x, y; };
template <typename T> struct Vector3 { T x, y, z; };
template <typename T> struct Vector4 { T x, y, z, w; };
}  // namespace Math

}  // namespace MorvaneAir
