#pragma once
// An attribute definition: names, kind, flags, defaults, ranges, children and categories. Static
// attributes belong to a node type; dynamic ones to one node.
#include "dg/object.h"
#include "dg/value.h"

#include <memory>
#include <string>
#include <vector>

namespace mimpl {

enum class AttrKind { Numeric, Compound, Typed, Message };

struct Attribute : Object, std::enable_shared_from_this<Attribute> {
  AttrKind kind = AttrKind::Numeric;
  std::string longName, shortName, niceName;
  int numericType = 0;  // MFnNumericData::Type of a numeric attribute
  int dataType = 0;     // MFnData::Type of a typed attribute

  bool keyable = false, storable = true, readable = true, writable = true, hidden = false;
  bool connectable = true, array = false, cached = true, indexMatters = true, usesArrayDataBuilder = false;
  bool affectsAppearance = false, usedAsColor = false, usedAsFilename = false, channelBox = false;

  Value defaultValue;
  bool hasMin = false, hasMax = false, hasSoftMin = false, hasSoftMax = false;
  double min = 0, max = 0, softMin = 0, softMax = 0;

  std::vector<std::shared_ptr<Attribute>> children;
  Attribute* parent = nullptr;
  std::vector<std::string> categories;
  bool dynamic = false;
  bool owned = false;  // added to a node type or a node
  std::vector<Attribute*> affects;  // attributes this one affects (attributeAffects)
  bool affected = false;            // some attribute affects this one

  MFn::Type apiType() const override;
  bool hasFn(MFn::Type type) const override;
  bool isCompound() const { return !children.empty(); }
  bool isNumericLeaf() const { return kind == AttrKind::Numeric && children.empty(); }
  bool hasCategory(const std::string& category) const;
  const Attribute* topLevel() const;
  // Name of a numeric or data type as setAttr -type and addAttr -at/-dt spell it.
  std::string typeText() const;
  Value defaultOrEmpty() const;
};

using AttributePtr = std::shared_ptr<Attribute>;

// Number of components of a numeric type (1 for scalars).
unsigned int numericComponents(int numericType);
// Scalar type of one component of a numeric type.
int numericComponentType(int numericType);
bool numericTypeIsIntegral(int numericType);
// Clamps and rounds `value` as the numeric type stores it.
double storeAs(int numericType, double value);

AttributePtr makeNumericAttribute(const std::string& longName, const std::string& shortName, int numericType,
                                  double defaultValue);
AttributePtr makeNumericCompound(const std::string& longName, const std::string& shortName, int numericType,
                                 const char* const* suffixes, bool upperSuffixInLongName);
AttributePtr makeCompoundAttribute(const std::string& longName, const std::string& shortName);
AttributePtr makeTypedAttribute(const std::string& longName, const std::string& shortName, int dataType);
AttributePtr makeMessageAttribute(const std::string& longName, const std::string& shortName);
void addChild(const AttributePtr& parent, const AttributePtr& child);

// Every attribute of a tree, parents before children.
void collectTree(Attribute* root, std::vector<Attribute*>& out);

}  // namespace mimpl
