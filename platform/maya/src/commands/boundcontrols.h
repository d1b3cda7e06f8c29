#pragma once
// Controls bound to a plug through -attribute (attrControlGrp, attrFieldGrp, attrFieldSliderGrp,
// attrColorSliderGrp, attrEnumOptionMenuGrp, attrNavigationControlGrp). A bound control keeps no value
// of its own: it shows the plug's value of the moment, and what a user enters goes to the plug through
// setAttr, so that it can be undone and every other view of the plug follows.
#include "mel/value.h"
#include "system/uimodel.h"

#include <string>
#include <vector>

namespace mimpl {

// The plug "node.attribute" the control is bound to; empty for controls without -attribute.
std::string boundPlug(const UiElement& control);
// Whether a control of `kind` can show `plug`: it exists and is of a type the control shows. Shows the
// error Maya gives ("attrColorSliderGrp: Attribute 'n.a' is invalid or is not designated 'usedAsColor'.")
// otherwise.
bool canBind(const std::string& kind, const std::string& plug);
// What the control shows: numbers, a string, or the label of an enumerated control's item; None when
// its plug has gone.
mel::Value shownValue(const UiElement& control);
// " [node.attribute = value]" for the interface printouts; empty for unbound controls.
std::string bindingText(const UiElement& control);
// The user enters `values` in the control (numbers, text, or an item label): the plug is set with
// setAttr; false, with the error shown, when they do not fit it.
bool enterValue(const UiElement& control, const std::vector<std::string>& values);
// attrColorSliderGrp -rgbValue / -hsvValue of a bound control: the plug's colour, and setting them
// sets the plug. False when the flag is not one of these or the control is unbound.
bool queryColor(const UiElement& control, const std::string& flag, mel::Value& out);
bool editColor(const UiElement& control, const std::string& flag, const std::vector<double>& components);

}  // namespace mimpl
