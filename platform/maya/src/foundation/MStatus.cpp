/*
 * Implements a status made of a code and an optional detail text. Each object owns its own
 * malloc'ed copy of the text, or null when there is none, so copies never share it and the
 * destructor can free it. The code alone decides success and equality, while the text only shows
 * up in errorString and what is printed from it.
 */
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

OPENMAYA_NAMESPACE_OPEN

namespace {
// Null stays null, which keeps "no details" distinct from an empty text. The caller owns the copy
// and releases it with free.
char* copyText(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(n + 1));
  std::memcpy(copy, text, n + 1);
  return copy;
}

const char* codeText(MStatus::MStatusCode code) {
  switch (code) {
    case MStatus::kSuccess: return "(kSuccess): No error";
    case MStatus::kFailure: return "(kFailure): Unexpected Internal Failure";
    case MStatus::kInsufficientMemory: return "(kInsufficientMemory): Insufficient Memory";
    case MStatus::kInvalidParameter: return "(kInvalidParameter): Object or argument is invalid";
    case MStatus::kLicenseFailure: return "(kLicenseFailure): Licence failure";
    case MStatus::kUnknownParameter: return "(kUnknownParameter): Unknown parameter";
    case MStatus::kNotImplemented: return "(kNotImplemented): Not implemented";
    case MStatus::kNotFound: return "(kNotFound): Not found";
    case MStatus::kEndOfFile: return "(kEndOfFile): End of file";
  }
  // Reached for a value outside the listed codes, which then reads as a general failure.
  return "(kFailure): Unexpected Internal Failure";
}
}  // namespace

MStatus::MStatus() : mCode(kSuccess), mDetails(nullptr) {}
MStatus::MStatus(MStatusCode code) : mCode(code), mDetails(nullptr) {}
MStatus::MStatus(const MStatus& other) : mCode(other.mCode), mDetails(copyText(other.mDetails)) {}
MStatus& MStatus::operator=(const MStatus& other) {
  // Without this test, assigning a status to itself would free the text before copying it.
  if (this != &other) {
    std::free(mDetails);
    mCode = other.mCode;
    mDetails = copyText(other.mDetails);
  }
  return *this;
}
MStatus::~MStatus() { std::free(mDetails); }

bool MStatus::error() const { return mCode != kSuccess; }
void MStatus::clear() {
  mCode = kSuccess;
  std::free(mDetails);
  mDetails = nullptr;
}
MStatus::MStatusCode MStatus::statusCode() const { return mCode; }
MString MStatus::errorString() const {
  MString text(codeText(mCode));
  // A failure with the details "no file" reads "(kFailure): Unexpected Internal Failure: no file".
  if (mDetails) text += MString(": ") + mDetails;
  return text;
}
void MStatus::perror(const char* text) const {
  // Goes to standard error; a null prefix is treated as empty, so the line then starts with ": ".
  std::cerr << (text ? text : "") << ": " << errorString().asChar() << std::endl;
}
void MStatus::perror(const MString& text) const { perror(text.asChar()); }
void MStatus::setErrorDetails(const MString& text) {
  std::free(mDetails);
  // The code is unchanged, so details alone do not turn a success into an error. An empty text
  // still counts as details and adds a trailing ": ".
  mDetails = copyText(text.asChar());
}
// Details are ignored: two failures with different texts are equal.
bool MStatus::operator==(const MStatus& other) const { return mCode == other.mCode; }
bool MStatus::operator==(MStatusCode code) const { return mCode == code; }
bool MStatus::operator!=(const MStatus& other) const { return mCode != other.mCode; }
bool MStatus::operator!=(MStatusCode code) const { return mCode != code; }
// True means success, the opposite of error().
MStatus::operator bool() const { return mCode == kSuccess; }
bool operator==(MStatus::MStatusCode code, const MStatus& status) { return status.mCode == code; }
bool operator!=(MStatus::MStatusCode code, const MStatus& status) { return status.mCode != code; }

std::ostream& operator<<(std::ostream& out, const MStatus& status) {
  return out << status.errorString().asChar();
}

OPENMAYA_NAMESPACE_CLOSE
