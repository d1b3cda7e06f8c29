/*
 * Carries the outcome of an API call as a code with optional text, and supplies macros that report
 * a failure and may leave the calling function. A bare code converts to an MStatus, so a function
 * can simply return MStatus::kUnknownParameter. The macros build on error() and perror(), and
 * differ in what follows the report: carry on, return the status, or return a value the caller
 * chose.
 */
#pragma once
// Result of an API call: a code plus an optional description.
#include <maya/MTypes.h>

#include <iosfwd>

OPENMAYA_NAMESPACE_OPEN

class MString;

class MStatus {
 public:
  enum MStatusCode {
    kSuccess = 0,
    kFailure,
    kInsufficientMemory,
    kInvalidParameter,
    kLicenseFailure,
    kUnknownParameter,
    kNotImplemented,
    kNotFound,
    kEndOfFile
  };

  MStatus();
  MStatus(MStatusCode code);
  MStatus(const MStatus& other);
  MStatus& operator=(const MStatus& other);
  ~MStatus();

  bool error() const;
  void clear();
  MStatusCode statusCode() const;
  MString errorString() const;
  void perror(const char* text) const;
  void perror(const MString& text) const;
  void setErrorDetails(const MString& text);

  bool operator==(const MStatus& other) const;
  bool operator==(MStatusCode code) const;
  bool operator!=(const MStatus& other) const;
  bool operator!=(MStatusCode code) const;
  // True means success, the reverse of the bare code: kSuccess is 0 and so false as an enumerator,
  // but an MStatus holding it tests true.
  operator bool() const;
  // A status code on the left compares as the same code on the right would.
  friend bool operator==(MStatusCode code, const MStatus& status);
  friend bool operator!=(MStatusCode code, const MStatus& status);

 private:
  MStatusCode mCode;
  // A raw pointer, which is why copying, assignment and destruction are declared by hand;
  // memberwise copies would share one buffer.
  char* mDetails;
};

std::ostream& operator<<(std::ostream& out, const MStatus& status);

OPENMAYA_NAMESPACE_CLOSE

typedef MStatus MS;

// The argument is evaluated once, into a local, so a call with side effects can be passed
// directly. The do-while makes the macro one statement that fits an unbraced if.
#define CHECK_MSTATUS(status)                                    \
  do {                                                           \
    MStatus _maya_status = (status);                             \
    if (_maya_status.error()) _maya_status.perror(__FILE__);      \
  } while (0)
#define CHECK_MSTATUS_AND_RETURN_IT(status)                      \
  do {                                                           \
    MStatus _maya_status = (status);                             \
    if (_maya_status.error()) {                                  \
      _maya_status.perror(__FILE__);                             \
      return _maya_status;                                       \
    }                                                            \
  } while (0)
#define CHECK_MSTATUS_AND_RETURN(status, result)                 \
  do {                                                           \
    MStatus _maya_status = (status);                             \
    if (_maya_status.error()) {                                  \
      _maya_status.perror(__FILE__);                             \
      return (result);                                           \
    }                                                            \
  } while (0)
