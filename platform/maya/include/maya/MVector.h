/*
 * Provides vector arithmetic on three public doubles, with no storage to own, so the default
 * copies suffice. Between two vectors, * gives the dot product as a double and ^ gives the cross
 * product. In C++ ^ binds more loosely than + and ==, so a ^ b + c means a ^ (b + c) and a cross
 * product inside a larger expression needs parentheses.
 */
#pragma once
// A vector of three doubles.
#include <maya/MStatus.h>

#include <iosfwd>

OPENMAYA_NAMESPACE_OPEN

class MFloatVector;

class MVector {
 public:
  MVector();
  MVector(double xx, double yy, double zz = 0.0);
  MVector(const double d[3]);
  MVector(const MFloatVector& other);
  MVector(const MVector& other) = default;
  MVector& operator=(const MVector& other) = default;
  ~MVector() = default;

  double operator[](unsigned int i) const;
  double& operator[](unsigned int i);
  double operator()(unsigned int i) const;
  MStatus get(double d[3]) const;

  MVector operator+(const MVector& other) const;
  MVector operator-(const MVector& other) const;
  MVector operator-() const;
  MVector operator*(double scale) const;
  MVector operator/(double scale) const;
  MVector& operator+=(const MVector& other);
  MVector& operator-=(const MVector& other);
  MVector& operator*=(double scale);
  MVector& operator/=(double scale);
  // Dot product.
  double operator*(const MVector& other) const;
  // Cross product.
  MVector operator^(const MVector& other) const;
  // Compares exactly; after rounding, isEquivalent with its tolerance is the usable test.
  bool operator==(const MVector& other) const;
  bool operator!=(const MVector& other) const;
  bool isEquivalent(const MVector& other, double tolerance = 1.0e-10) const;

  double length() const;
  // Returns a unit-length copy, while normalize changes the vector itself.
  MVector normal() const;
  MStatus normalize();

  static const MVector zero;
  static const MVector one;
  static const MVector xAxis;
  static const MVector yAxis;
  static const MVector zAxis;

  double x, y, z;
};

MVector operator*(double scale, const MVector& vector);
std::ostream& operator<<(std::ostream& out, const MVector& vector);

OPENMAYA_NAMESPACE_CLOSE
