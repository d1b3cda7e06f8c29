/*
 * Holds three floats as public members and gives them value-style arithmetic: the binary operators
 * return new results, while the compound forms change the object in place. Because ^ binds more
 * loosely than + and ==, a cross product inside a larger expression needs parentheses.
 */
#pragma once
// A vector of three floats.
#include <maya/MStatus.h>

#include <iosfwd>

OPENMAYA_NAMESPACE_OPEN

class MVector;

class MFloatVector {
 public:
  MFloatVector();
  MFloatVector(float xx, float yy, float zz = 0.0f);
  // The array parameter is really a pointer, so the compiler does not check its size; the caller
  // must supply three floats.
  MFloatVector(const float d[3]);
  MFloatVector(const MVector& other);
  MFloatVector(const MFloatVector& other) = default;
  MFloatVector& operator=(const MFloatVector& other) = default;
  ~MFloatVector() = default;

  float operator[](unsigned int i) const;
  float& operator[](unsigned int i);
  float operator()(unsigned int i) const;
  MStatus get(float d[3]) const;

  MFloatVector operator+(const MFloatVector& other) const;
  MFloatVector operator-(const MFloatVector& other) const;
  MFloatVector operator-() const;
  MFloatVector operator*(float scale) const;
  MFloatVector operator/(float scale) const;
  MFloatVector& operator+=(const MFloatVector& other);
  MFloatVector& operator-=(const MFloatVector& other);
  MFloatVector& operator*=(float scale);
  MFloatVector& operator/=(float scale);
  // Dot product.
  float operator*(const MFloatVector& other) const;
  // Cross product.
  MFloatVector operator^(const MFloatVector& other) const;
  bool operator==(const MFloatVector& other) const;
  bool operator!=(const MFloatVector& other) const;
  bool isEquivalent(const MFloatVector& other, float tolerance = 1.0e-5f) const;

  float length() const;
  // Const, so the result is a new vector; normalize changes this one and reports a status instead.
  MFloatVector normal() const;
  MStatus normalize();

  // These constants may not be constructed yet when static initialisers in another translation
  // unit run.
  static const MFloatVector zero;
  static const MFloatVector one;
  static const MFloatVector xAxis;
  static const MFloatVector yAxis;
  static const MFloatVector zAxis;

  float x, y, z;
};

// A free function lets the float stand on the left, as in 2.0f * v.
MFloatVector operator*(float scale, const MFloatVector& vector);
std::ostream& operator<<(std::ostream& out, const MFloatVector& vector);

OPENMAYA_NAMESPACE_CLOSE
