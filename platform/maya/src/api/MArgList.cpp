/*
 * Holds a command's arguments as a list of tagged items and converts them on request. A single
 * value carries its text and, for numbers and booleans, its numeric form; an array carries one
 * text per element, which the array readers parse again. Readers of one value leave the index
 * alone, while the array readers take it by reference and step it past the item they used. The
 * comparisons with kIntArrayItem rely on the array kinds coming last in ItemKind.
 */
#include <maya/MAngle.h>
#include <maya/MArgList.h>
#include <maya/MDistance.h>
#include <maya/MTime.h>

#include <cmath>

OPENMAYA_NAMESPACE_OPEN

const unsigned int MArgList::kInvalidArgIndex = 0xFFFFFFFFu;

MArgList::MArgList() = default;
MArgList::MArgList(const MArgList& other) = default;
MArgList& MArgList::operator=(const MArgList& other) = default;
MArgList::~MArgList() = default;

namespace {
void report(MStatus* status, bool ok) {
  if (status) *status = ok ? MStatus::kSuccess : MStatus::kInvalidParameter;
}
}  // namespace

unsigned int MArgList::length(MStatus* status) const {
  report(status, true);
  return static_cast<unsigned int>(mItems.size());
}

bool MArgList::asBool(unsigned int index, MStatus* status) const {
  if (index >= mItems.size()) {
    report(status, false);
    return false;
  }
  const Item& item = mItems[index];
  if (item.kind == kIntItem || item.kind == kDoubleItem || item.kind == kBoolItem) {
    report(status, true);
    return item.number != 0.0;
  }
  if (item.kind == kStringItem) {
    // Case is ignored and only these words are accepted, so the string "ON" is true but "2" fails,
    // although the integer 2 reads as true.
    MString t = item.text.toLowerCase();
    if (t == "true" || t == "on" || t == "yes" || t == "1") {
      report(status, true);
      return true;
    }
    if (t == "false" || t == "off" || t == "no" || t == "0") {
      report(status, true);
      return false;
    }
  }
  report(status, false);
  return false;
}

double MArgList::asDouble(unsigned int index, MStatus* status) const {
  if (index >= mItems.size()) {
    report(status, false);
    return 0.0;
  }
  const Item& item = mItems[index];
  if (item.kind == kIntItem || item.kind == kDoubleItem || item.kind == kBoolItem) {
    report(status, true);
    return item.number;
  }
  bool ok = item.kind == kStringItem && item.text.isDouble();
  report(status, ok);
  return ok ? item.text.asDouble() : 0.0;
}

int MArgList::asInt(unsigned int index, MStatus* status) const {
  if (index >= mItems.size()) {
    report(status, false);
    return 0;
  }
  const Item& item = mItems[index];
  if (item.kind == kIntItem || item.kind == kBoolItem) {
    report(status, true);
    return static_cast<int>(item.number);
  }
  if (item.kind == kDoubleItem) {
    // Casting a double outside the int range is undefined behaviour, so such values and NaN are
    // refused first. 3.9 passes and is cut to 3; 2147483648.0 fails.
    bool ok = std::isfinite(item.number) && std::fabs(item.number) < 2147483648.0;
    report(status, ok);
    return ok ? static_cast<int>(item.number) : 0;
  }
  bool ok = item.kind == kStringItem && item.text.isInt();
  report(status, ok);
  return ok ? item.text.asInt() : 0;
}

MString MArgList::asString(unsigned int index, MStatus* status) const {
  // Arrays have no single text and are refused; a flag is accepted and comes back with its dash.
  if (index >= mItems.size() || mItems[index].kind >= kIntArrayItem) {
    report(status, false);
    return MString();
  }
  report(status, true);
  return itemText(index);
}

// The bare number is taken in the current UI time unit, and a failed read gives time 0.
MTime MArgList::asTime(unsigned int index, MStatus* status) const { return MTime(asDouble(index, status), MTime::uiUnit()); }
MDistance MArgList::asDistance(unsigned int index, MStatus* status) const {
  return MDistance(asDouble(index, status), MDistance::uiUnit());
}
MAngle MArgList::asAngle(unsigned int index, MStatus* status) const {
  return MAngle(asDouble(index, status), MAngle::uiUnit());
}

MStringArray MArgList::asStringArray(unsigned int& index, MStatus* status) const {
  MStringArray out;
  if (index >= mItems.size()) {
    report(status, false);
    return out;
  }
  const Item& item = mItems[index];
  // A single value is returned as an array of one.
  if (item.kind >= kIntArrayItem) {
    for (unsigned int i = 0; i < arrayLength(index); ++i) out.append(itemText(index, i));
  } else {
    out.append(itemText(index));
  }
  ++index;
  report(status, true);
  return out;
}

MIntArray MArgList::asIntArray(unsigned int& index, MStatus* status) const {
  MIntArray out;
  bool ok = index < mItems.size();
  if (ok) {
    for (unsigned int i = 0; i < arrayLength(index) && ok; ++i) {
      // Elements are parsed from their text, so the string "3" counts as an integer. The first
      // element that fails ends the loop but is still appended, and index still moves on; only an
      // index past the end stays unchanged.
      MString t = itemText(index, i);
      ok = t.isInt();
      out.append(t.asInt());
    }
    ++index;
  }
  report(status, ok);
  return out;
}

MDoubleArray MArgList::asDoubleArray(unsigned int& index, MStatus* status) const {
  MDoubleArray out;
  bool ok = index < mItems.size();
  if (ok) {
    for (unsigned int i = 0; i < arrayLength(index) && ok; ++i) {
      MString t = itemText(index, i);
      ok = t.isDouble();
      out.append(t.asDouble());
    }
    ++index;
  }
  report(status, ok);
  return out;
}

unsigned int MArgList::flagIndex(const char* shortName, const char* longName) const {
  // Callers may pass either name with or without its leading dash. Stored names are compared as
  // they are, so addFlag must be given the name without one.
  auto strip = [](const char* n) { return MString(n && n[0] == '-' ? n + 1 : (n ? n : "")); };
  MString s = strip(shortName), l = strip(longName);
  // The first match wins. A null name has become an empty string, and an empty long name is not
  // compared.
  for (unsigned int i = 0; i < mItems.size(); ++i)
    if (mItems[i].kind == kFlagItem && (mItems[i].text == s || (l.length() && mItems[i].text == l))) return i;
  return kInvalidArgIndex;
}

bool MArgList::isFlag(unsigned int index) const { return index < mItems.size() && mItems[index].kind == kFlagItem; }

MArgList& MArgList::addArg(bool v) {
  // Number and text are both filled in, so the item can be read either way.
  mItems.push_back({kBoolItem, v ? 1.0 : 0.0, MString(v ? "true" : "false"), {}, {}});
  return *this;
}
MArgList& MArgList::addArg(int v) {
  MString t;
  t += v;
  mItems.push_back({kIntItem, double(v), t, {}, {}});
  return *this;
}
MArgList& MArgList::addArg(double v) {
  MString t;
  // asDoubleArray parses this text instead of using the number, so digits dropped here would
  // change its result.
  t.set(v, 17);
  mItems.push_back({kDoubleItem, v, t, {}, {}});
  return *this;
}
MArgList& MArgList::addArg(const MString& v) {
  mItems.push_back({kStringItem, 0.0, v, {}, {}});
  return *this;
}
MArgList& MArgList::addArg(const MIntArray& v) {
  Item item{kIntArrayItem, 0.0, MString(), {}, {}};
  for (unsigned int i = 0; i < v.length(); ++i) {
    MString t;
    t += v[i];
    item.texts.push_back(t);
    item.numbers.push_back(v[i]);
  }
  mItems.push_back(item);
  return *this;
}
MArgList& MArgList::addArg(const MDoubleArray& v) {
  Item item{kDoubleArrayItem, 0.0, MString(), {}, {}};
  for (unsigned int i = 0; i < v.length(); ++i) {
    MString t;
    t.set(v[i], 17);
    item.texts.push_back(t);
    item.numbers.push_back(v[i]);
  }
  mItems.push_back(item);
  return *this;
}
MArgList& MArgList::addArg(const MStringArray& v) {
  Item item{kStringArrayItem, 0.0, MString(), {}, {}};
  for (unsigned int i = 0; i < v.length(); ++i) item.texts.push_back(v[i]);
  mItems.push_back(item);
  return *this;
}
MArgList& MArgList::addFlag(const MString& name) {
  mItems.push_back({kFlagItem, 0.0, name, {}, {}});
  return *this;
}

MArgList::ItemKind MArgList::itemKind(unsigned int index) const {
  // An index past the end also gives kStringItem, so compare it with length() first.
  return index < mItems.size() ? mItems[index].kind : kStringItem;
}
unsigned int MArgList::arrayLength(unsigned int index) const {
  if (index >= mItems.size()) return 0;
  // Counting a single value as one element lets asIntArray and asDoubleArray use the same loop for
  // both forms.
  return mItems[index].kind >= kIntArrayItem ? static_cast<unsigned int>(mItems[index].texts.size()) : 1;
}
MString MArgList::itemText(unsigned int index, unsigned int element) const {
  if (index >= mItems.size()) return MString();
  const Item& item = mItems[index];
  if (item.kind >= kIntArrayItem) return element < item.texts.size() ? item.texts[element] : MString();
  // The dash is put back here, so a flag stored as "x" reads as "-x".
  if (item.kind == kFlagItem) return MString("-") + item.text;
  return item.text;
}

OPENMAYA_NAMESPACE_CLOSE
