#pragma once
// Values and evaluation: reading a dirty plug pulls from its source or computes it; writing a plug
// dirties what depends on it.
#include "dg/node.h"

namespace mimpl {

// The plug's value, evaluated when dirty. Compound plugs hold no value of their own.
Value readValue(const PlugAddr& plug);
// The stored value without evaluation.
Value storedValue(const PlugAddr& plug);
// Sets a plug from outside: stores, marks clean, dirties dependents and sends kAttributeSet.
void setValue(const PlugAddr& plug, const Value& value, bool notify = true);
// Stores a computed value (from compute) without dirtying anything.
void storeValue(const PlugAddr& plug, const Value& value);
// Restores a stored state exactly (used by undo).
void restoreValue(const PlugAddr& plug, const Value& value, bool hasValue);
void markClean(const PlugAddr& plug);
bool isDirty(const PlugAddr& plug);
// Marks the plug, its children and everything downstream dirty.
void markDirty(const PlugAddr& plug);
// Dirties what depends on the plug (connections, attributeAffects, setDependentsDirty).
void dirtyDependents(const PlugAddr& plug);

}  // namespace mimpl
