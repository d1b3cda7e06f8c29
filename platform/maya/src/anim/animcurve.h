#pragma once
// Animation curve nodes: their types, their keys (stored in the curve's own array attributes so
// that scenes save them like any other value) and their evaluation.
#include "dg/node.h"

#include <maya/MTime.h>

#include <vector>

namespace mimpl {

struct Key {
  double time = 0;   // in the UI time unit
  double value = 0;
  int inType = 0, outType = 0;  // MFnAnimCurve::TangentType
  double inX = 0, inY = 0, outX = 0, outY = 0;  // fixed tangents, x in seconds
  bool tangentsLocked = true, weightsLocked = true, breakdown = false;
};

// The animation curve types and the time node type (time1 gives the current time to curves).
void registerAnimCurveTypes(NodeTypeRegistry& registry);
bool isAnimCurve(const Node* node);

std::vector<Key> readKeys(Node* curve);
// Replaces the keys (sorted by time) and dirties the curve's output.
void writeKeys(Node* curve, std::vector<Key> keys);
double evaluateKeys(const std::vector<Key>& keys, double time);
// The tangent (x in seconds, y in value units) a key has on one side.
void tangentOf(const std::vector<Key>& keys, size_t index, bool inTangent, double& x, double& y);

Attribute* curveOutput(Node* curve);
Attribute* curveInput(Node* curve);
// The curve whose output drives `plug` directly, or null.
Node* drivingCurve(const PlugAddr& plug);
// The curve type name suited to a plug ("animCurveTU" for unitless values).
const char* curveTypeFor(const PlugAddr& plug);

// Sets the scene time: every curve is evaluated into the plugs it drives, then the time-change
// callbacks run.
void setCurrentTime(const MTime& time);

}  // namespace mimpl
