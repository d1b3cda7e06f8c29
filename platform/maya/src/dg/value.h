#pragma once
// The value stored on one plug: a number (numeric leaves), a text (string data) or a list of texts
// (string-array data). Message and compound plugs hold none.
#include <string>
#include <vector>

namespace mimpl {

struct Value {
  enum Kind { None, Number, Text, Texts };
  Kind kind = None;
  double number = 0.0;
  std::string text;
  std::vector<std::string> texts;

  static Value ofNumber(double v) {
    Value r;
    r.kind = Number;
    r.number = v;
    return r;
  }
  static Value ofText(std::string v) {
    Value r;
    r.kind = Text;
    r.text = std::move(v);
    return r;
  }
  static Value ofTexts(std::vector<std::string> v) {
    Value r;
    r.kind = Texts;
    r.texts = std::move(v);
    return r;
  }
  bool operator==(const Value& o) const {
    return kind == o.kind && number == o.number && text == o.text && texts == o.texts;
  }
  bool operator!=(const Value& o) const { return !(*this == o); }
};

}  // namespace mimpl
