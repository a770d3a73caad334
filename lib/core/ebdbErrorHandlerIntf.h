// The error handler that server-side processing records the problems of a message in: the
// handler keeps them as lines, and the caller decides from their kinds what to answer.
#pragma once

#include <cstdint>
#include <string>

#include "core/StringList.h"
#include "core/ebErrorKinds.h"
#include "core/ebInterfaceBase.h"

namespace halyard {

class IdbErrorHandler : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{E9BAEB61-8BD2-11D2-8F2C-444553540000}";
  virtual void Add(const std::string& msg, TErrorType errorType) = 0;
  virtual void Clear() = 0;
  virtual TErrorResult DisplayErrorList() = 0;
  virtual TValidationErrors GetTypeOfErrors() = 0;
  virtual TErrorResult GetUserResponse() = 0;
  virtual bool HandleErrors() = 0;
  virtual void SetUserResponse(TErrorResult value) = 0;
  virtual void SetCaption(const std::string& value) = 0;
  virtual void SetHL7Section(const std::string& value) = 0;
  // One line per recorded error, its TErrorType as the line's object (see ErrorTypeOfLine).
  virtual TStringList& ErrorList() = 0;
  virtual std::string HL7Section() = 0;
};

// The error kind stored as the object of an error line.
inline void* ErrorTypeAsObject(TErrorType errorType) {
  return reinterpret_cast<void*>(static_cast<std::intptr_t>(errorType));
}
inline TErrorType ErrorTypeOfLine(const TStringList& list, int index) {
  return static_cast<TErrorType>(reinterpret_cast<std::intptr_t>(list.Objects(index)));
}

}  // namespace halyard
