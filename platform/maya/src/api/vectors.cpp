// MVector, MFloatVector and MPoint: one implementation of the vector arithmetic for both precisions.
#include <maya/MFloatVector.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include <cmath>
#include <ostream>

// Gives the double and float vectors and the homogeneous point their arithmetic. The templates in
// the unnamed namespace work on the x, y and z of whatever type they get; a macro then expands the
// shared members once per vector class, forwarding to those templates or to another operator. The
// point borrows the component and tolerance templates for its first three coordinates and handles
// w itself. Subtracting two points divides out w on copies first, and the distance between points
// is the length of that difference.
OPENMAYA_NAMESPACE_OPEN

namespace {
// The return type follows the components, so float vectors give a float and double vectors a
// double.
template <class V>
auto dot(const V& a, const V& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Right-handed: (1,0,0) with (0,1,0) gives (0, 0, 1*1 - 0*0), the z axis. Swapping the arguments
// flips the sign.
template <class V>
V cross(const V& a, const V& b) {
  return V(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// Returns a reference to the member itself, const when V is const, so one template serves both
// reading and writing operators. There is no range check: an index other than 0 or 1 selects z.
template <class V>
auto& component(V& v, unsigned int i) {
  return i == 0 ? v.x : i == 1 ? v.y : v.z;
}
// The tolerance holds for each axis separately and includes its bound; it is not a distance. With
// 0.1, (0,0,0) and (0.1,0.1,0.1) are equivalent although they lie about 0.17 apart.
template <class V, class S>
bool equivalent(const V& a, const V& b, S tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}
// A zero vector stays as it is.
template <class V>
MStatus normalizeInPlace(V& v) {
  // Taken once before the divisions, since changing x would change the length: (3,0,4) has length
  // 5 and becomes (0.6,0,0.8).
  auto length = std::sqrt(dot(v, v));
  // Keeps the divisions below from dividing by zero. Components so small that their squares
  // underflow to zero end here too.
  if (length == 0) return MStatus::kFailure;
  v.x /= length;
  v.y /= length;
  v.z /= length;
  return MStatus::kSuccess;
}
}  // namespace

// The members both vector classes share, written once for the class and its scalar type.
#define MAYA_VECTOR_MEMBERS(V, S)                                                                          \
  V::V() : x(0), y(0), z(0) {}                                                                             \
  V::V(S xx, S yy, S zz) : x(xx), y(yy), z(zz) {}                                                          \
  V::V(const S d[3]) : x(d[0]), y(d[1]), z(d[2]) {}                                                        \
  S V::operator[](unsigned int i) const { return component(*this, i); }                                    \
  S& V::operator[](unsigned int i) { return component(*this, i); }                                         \
  S V::operator()(unsigned int i) const { return component(*this, i); }                                    \
  MStatus V::get(S d[3]) const {                                                                           \
    d[0] = x;                                                                                              \
    d[1] = y;                                                                                              \
    d[2] = z;                                                                                              \
    return MStatus::kSuccess;                                                                              \
  }                                                                                                        \
  V V::operator+(const V& o) const { return V(x + o.x, y + o.y, z + o.z); }                                \
  V V::operator-(const V& o) const { return V(x - o.x, y - o.y, z - o.z); }                                \
  V V::operator-() const { return V(-x, -y, -z); }                                                         \
  V V::operator*(S s) const { return V(x * s, y * s, z * s); }                                             \
  V V::operator/(S s) const { return V(x / s, y / s, z / s); }                                             \
  V& V::operator+=(const V& o) { return *this = *this + o; }                                               \
  V& V::operator-=(const V& o) { return *this = *this - o; }                                               \
  V& V::operator*=(S s) { return *this = *this * s; }                                                      \
  V& V::operator/=(S s) { return *this = *this / s; }                                                      \
  S V::operator*(const V& o) const { return dot(*this, o); }                                               \
  V V::operator^(const V& o) const { return cross(*this, o); }                                             \
  bool V::operator==(const V& o) const { return x == o.x && y == o.y && z == o.z; }                        \
  bool V::operator!=(const V& o) const { return !(*this == o); }                                           \
  bool V::isEquivalent(const V& o, S tolerance) const { return equivalent(*this, o, tolerance); }          \
  S V::length() const { return std::sqrt(dot(*this, *this)); }                                             \
  V V::normal() const {                                                                                    \
    V copy = *this;                                                                                        \
    normalizeInPlace(copy);                                                                                \
    return copy;                                                                                           \
  }                                                                                                        \
  MStatus V::normalize() { return normalizeInPlace(*this); }                                               \
  const V V::zero(0, 0, 0);                                                                                \
  const V V::one(1, 1, 1);                                                                                 \
  const V V::xAxis(1, 0, 0);                                                                               \
  const V V::yAxis(0, 1, 0);                                                                               \
  const V V::zAxis(0, 0, 1);                                                                               \
  V operator*(S s, const V& v) { return v * s; }                                                           \
  std::ostream& operator<<(std::ostream& out, const V& v) {                                                \
    return out << "[" << v.x << ", " << v.y << ", " << v.z << "]";                                         \
  }

// The expansions need the templates above and must stay inside the namespace, as they define
// members, the static constants and two free operators. In them * with a scalar scales, * with a
// vector is the dot product and ^ the cross product. normal() drops the status of
// normalizeInPlace, so the normal of a zero vector is the zero vector.
MAYA_VECTOR_MEMBERS(MVector, double)
MAYA_VECTOR_MEMBERS(MFloatVector, float)
#undef MAYA_VECTOR_MEMBERS

MVector::MVector(const MFloatVector& o) : x(o.x), y(o.y), z(o.z) {}
// Narrowing rounds to the nearest float: 16777217.0 becomes 16777216, because a float keeps 24
// significant bits.
MFloatVector::MFloatVector(const MVector& o)
    : x(static_cast<float>(o.x)), y(static_cast<float>(o.y)), z(static_cast<float>(o.z)) {}

// With w at 1 the default point is the origin, already in cartesian form.
MPoint::MPoint() : x(0), y(0), z(0), w(1) {}
MPoint::MPoint(double xx, double yy, double zz, double ww) : x(xx), y(yy), z(zz), w(ww) {}
MPoint::MPoint(const double d[4]) : x(d[0]), y(d[1]), z(d[2]), w(d[3]) {}
MPoint::MPoint(const MVector& v) : x(v.x), y(v.y), z(v.z), w(1) {}
// Index 3 has to be caught here, because component() would answer it with z.
double MPoint::operator[](unsigned int i) const { return i == 3 ? w : component(*this, i); }
double& MPoint::operator[](unsigned int i) { return i == 3 ? w : component(*this, i); }
// The caller's array needs room for four doubles, one more than the vectors' get().
MStatus MPoint::get(double d[4]) const {
  d[0] = x;
  d[1] = y;
  d[2] = z;
  d[3] = w;
  return MStatus::kSuccess;
}
MPoint MPoint::operator+(const MVector& v) const { return MPoint(x + v.x, y + v.y, z + v.z, w); }
MPoint MPoint::operator-(const MVector& v) const { return MPoint(x - v.x, y - v.y, z - v.z, w); }
// Works on copies so that both operands keep their w. (2,4,6,2) minus (1,1,1,1) becomes (1,2,3)
// minus (1,1,1), giving (0,1,2).
MVector MPoint::operator-(const MPoint& o) const {
  MPoint a = *this, b = o;
  a.cartesianize();
  b.cartesianize();
  return MVector(a.x - b.x, a.y - b.y, a.z - b.z);
}
MPoint& MPoint::operator+=(const MVector& v) { return *this = *this + v; }
MPoint& MPoint::operator-=(const MVector& v) { return *this = *this - v; }
// w stays out of the scaling, since a factor on all four numbers would cancel when w is divided
// out. (2,4,6,2) times 3 is (6,12,18,2), the place (3,6,9).
MPoint MPoint::operator*(double s) const { return MPoint(x * s, y * s, z * s, w); }
// Compares the stored numbers without dividing by w, so (2,0,0,2) and (1,0,0,1) differ here
// although distanceTo() gives 0 for them.
bool MPoint::operator==(const MPoint& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
bool MPoint::operator!=(const MPoint& o) const { return !(*this == o); }
bool MPoint::isEquivalent(const MPoint& o, double tolerance) const {
  return equivalent(*this, o, tolerance) && std::fabs(w - o.w) <= tolerance;
}
double MPoint::distanceTo(const MPoint& o) const { return (*this - o).length(); }
// Changes the point itself and returns it for chaining. A w of 0 has no cartesian form and is left
// alone; a w of 1 needs no work. w is reset last because the three divisions still use it.
MPoint& MPoint::cartesianize() {
  if (w != 0 && w != 1) {
    x /= w;
    y /= w;
    z /= w;
    w = 1;
  }
  return *this;
}
const MPoint MPoint::origin(0, 0, 0, 1);
std::ostream& operator<<(std::ostream& out, const MPoint& p) {
  return out << "[" << p.x << ", " << p.y << ", " << p.z << ", " << p.w << "]";
}

OPENMAYA_NAMESPACE_CLOSE
