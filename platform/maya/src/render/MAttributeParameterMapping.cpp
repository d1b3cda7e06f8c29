/*
 * Pairs shader parameters with the node attributes that feed them, and keeps these pairs in a list
 * searched by index or by either name. The list returns pointers to its own entries, not copies.
 */
#include <maya/MShaderManager.h>

OPENMAYA_NAMESPACE_OPEN
namespace MHWRender {

// The resolved name is not set here; it keeps its default until setResolvedParameterName is
// called.
MAttributeParameterMapping::MAttributeParameterMapping(const MString& parameterName, const MString& attributeName,
                                                       bool allowConnection, bool allowRename)
    : mParameterName(parameterName),
      mAttributeName(attributeName),
      mAllowConnection(allowConnection),
      mAllowRename(allowRename) {}
const MString& MAttributeParameterMapping::parameterName() const { return mParameterName; }
const MString& MAttributeParameterMapping::attributeName() const { return mAttributeName; }
const MString& MAttributeParameterMapping::resolvedParameterName() const { return mResolvedParameterName; }
bool MAttributeParameterMapping::allowConnection() const { return mAllowConnection; }
bool MAttributeParameterMapping::allowRename() const { return mAllowRename; }
void MAttributeParameterMapping::setResolvedParameterName(const MString& name) { mResolvedParameterName = name; }

// Stores a copy and does not look for duplicates. Pointers obtained earlier from the list should
// not be used after an append or clear.
void MAttributeParameterMappingList::append(const MAttributeParameterMapping& mapping) { mMappings.push_back(mapping); }
void MAttributeParameterMappingList::clear() { mMappings.clear(); }
unsigned int MAttributeParameterMappingList::length() const { return static_cast<unsigned int>(mMappings.size()); }
const MAttributeParameterMapping* MAttributeParameterMappingList::getMapping(unsigned int index) const {
  return index < mMappings.size() ? &mMappings[index] : nullptr;
}
// The writable counterpart of getMapping, through which a resolved name can be set in place. Both
// give null past the end.
MAttributeParameterMapping* MAttributeParameterMappingList::mapping(unsigned int index) {
  return index < mMappings.size() ? &mMappings[index] : nullptr;
}
// Compares the original parameter name, not the resolved one. With duplicates the one appended
// first is found.
const MAttributeParameterMapping* MAttributeParameterMappingList::findByParameterName(const MString& name) const {
  for (auto& m : mMappings)
    if (m.parameterName() == name) return &m;
  return nullptr;
}
const MAttributeParameterMapping* MAttributeParameterMappingList::findByAttributeName(const MString& name) const {
  for (auto& m : mMappings)
    if (m.attributeName() == name) return &m;
  return nullptr;
}

}  // namespace MHWRender
OPENMAYA_NAMESPACE_CLOSE
