#pragma once
// A point in homogeneous coordinates (w is 1 for ordinary points).
#include <maya/MStatus.h>
#include <maya/MVector.h>

#include <iosfwd>

OPENMAYA_NAMESPACE_OPEN

class MPoint {
 public:
  MPoint();
  MPoint(double xx, double yy, double zz = 0.0, double ww = 1.0);
  MPoint(const double d[4]);
  MPoint(const MVector& vector);
  MPoint(const MPoint& other) = default;
  MPoint& operator=(const MPoint& other) = default;
  ~MPoint() = default;

  double operator[](unsigned int i) const;
  double& operator[](unsigned int i);
  MStatus get(double d[4]) const;

  MPoint operator+(const MVector& vector) const;
  MPoint operator-(const MVector& vector) const;
  MVector operator-(const MPoint& other) const;
  MPoint& operator+=(const MVector& vector);
  MPoint& operator-=(const MVector& vector);
  MPoint operator*(double scale) const;
  bool operator==(const MPoint& other) const;
  bool operator!=(const MPoint& other) const;
  bool isEquivalent(const MPoint& other, double tolerance = 1.0e-10) const;
  // Distance between the cartesian forms of the two points.
  double distanceTo(const MPoint& other) const;
  // Divides x, y and z by w and sets w to 1.
  MPoint& cartesianize();

  static const MPoint origin;

  double x, y, z, w;
};

std::ostream& operator<<(std::ostream& out, const MPoint& point);

OPENMAYA_NAMESPACE_CLOSE
