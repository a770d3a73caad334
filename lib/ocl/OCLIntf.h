// Every value of the rule language: IOCLAny, the interface of all of them, and the chain of
// errors an undefined value carries. The value interfaces that derive from it are generated
// from tables/<IName>.rtti.tsv ("ocl/IOCLStringGen.h" ...).
#pragma once

#include <memory>
#include <string>

#include "rtti/model/RTTITypes.h"
#include "rtti/values/RTTIInstanceIntf.h"

namespace halyard {

class IOCLBoolean;
class IOCLString;
class IOCLT;

// One error a value carries, and the error it carried before (newest first). A failure is an
// error of the run itself: an operation that could not compute the value (a limit reached, a call
// that failed), as against a value the record gives as undefined or missing.
class TInternalOCLException {
 public:
  explicit TInternalOCLException(std::string message,
                                 std::unique_ptr<TInternalOCLException> previous = nullptr,
                                 bool failure = false)
      : FMessage(std::move(message)), previous_exception(std::move(previous)), FFailure(failure) {}
  const std::string& Message() const { return FMessage; }
  const TInternalOCLException* Previous() const { return previous_exception.get(); }
  bool Failure() const { return FFailure; }

 private:
  std::string FMessage;
  std::unique_ptr<TInternalOCLException> previous_exception;
  bool FFailure;
};

// Every value of the rule language. The operations through oclNE_ are the slots of
// tables/IOCLAny.rtti.tsv, in that order, after the 43 of IRTTIClassInstance.
class IOCLAny : public virtual IRTTIClassInstance {
 public:
  static constexpr TGUID kIID = GUIDLiteral("B5E1C99E-08A7-4812-9229-EC4170B75A10");
  static constexpr std::string_view kInterfaceName = "IOCLAny";

  // An empty Set of the value's class.
  virtual TRef<IRTTIClassInstance> allInstances() = 0;
  virtual std::string Display() = 0;
  // The messages of the error chain, newest first, joined by " | "; empty for a defined value.
  virtual std::string GetExceptionMessage() = 0;
  virtual TRef<IOCLString> oclTypeName() = 0;
  virtual bool isEqual(const TRef<IOCLAny>& other) = 0;
  virtual bool unDefined() = 0;
  virtual bool _LessThan(const TRef<IOCLAny>& other) = 0;
  virtual TRef<IOCLT> oclAsType(const TRef<IOCLT>& t) = 0;
  virtual TRef<IOCLT> oclIfUndefined(const TRef<IOCLAny>& value) = 0;
  virtual TRef<IOCLBoolean> oclIsDefined() = 0;
  virtual TRef<IOCLBoolean> oclIsInState(const TRef<IOCLString>& statename) = 0;
  virtual TRef<IOCLBoolean> oclIsKindOf(const TRef<IOCLT>& baseType) = 0;
  virtual TRef<IOCLT> oclType() = 0;
  virtual std::string oclClassName() = 0;
  virtual bool WasModified() = 0;
  virtual TRef<IOCLBoolean> _EQ_(const TRef<IOCLAny>& o) = 0;
  virtual TRef<IOCLBoolean> _NE_(const TRef<IOCLAny>& o) = 0;

  // The newest error; null for a defined value. No slot: no cell kind carries it.
  virtual const TInternalOCLException* GetExceptions() = 0;
};

}  // namespace halyard
