// Conversions between values and text: description attributes, preset values and value display.
#pragma once

#include "morvane/framework/callbacks.h"
#include "morvane/framework/types.h"

namespace MorvaneAir {
namespace TextConversion {

// Pieces of a text split on ','; an empty text is one empty piece.
vector<string> split(const char* text, char separator = ',');

// One number of the target type from description text: trailing blanks and tabs removed, standard
// formatted extraction; null or unreadable text gives 0.
template <typename T> T readNumber(const char* text);
// The same reading; false (value untouched) when the text holds no number.
template <typename T> bool tryReadNumber(const char* text, T& value);

// A scalar or vector value from description text: vectors read N comma-separated pieces, missing or
// unreadable pieces giving 0.
template <typename T> T readValue(const char* text);

// Six significant digits for floats, decimal for integers, vector components joined by ",".
template <typename T> string valueToText(const T& value);

// Reads a value from preset text; false (value untouched) when the text cannot give one.
template <typename T> bool valueFromText(const string& text, T& value);

// Component-wise difference; a NaN float differs from everything.
template <typename T> bool differs(const T& a, const T& b);

}  // namespace TextConversion
}  // namespace MorvaneAir
