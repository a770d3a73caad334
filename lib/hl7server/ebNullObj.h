// Objects that stand in where server-side processing needs one and has none: an error handler
// that records nothing, shared by every parameter object without a handler of its own, and an
// empty value of the common HL7 data types.
#pragma once

#include <string>

#include "core/StringList.h"
#include "core/ebdbErrorHandlerIntf.h"
#include "core/ebInterfaceBase.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

// Logs each error it is given (level 2, "Null Error handler Message is:") and keeps none.
class TNullErrorhandler : public TebInterfacedObject, public virtual IdbErrorHandler {
 public:
  void Add(const std::string& msg, TErrorType errorType) override;
  void Clear() override {}
  TErrorResult DisplayErrorList() override { return erProceed; }
  TValidationErrors GetTypeOfErrors() override { return veWarningsOnly; }
  TErrorResult GetUserResponse() override { return erProceed; }
  bool HandleErrors() override { return false; }
  void SetUserResponse(TErrorResult) override {}
  void SetCaption(const std::string&) override {}
  void SetHL7Section(const std::string&) override {}
  // Stays empty.
  TStringList& ErrorList() override { return FErrorList; }
  std::string HL7Section() override { return {}; }

 private:
  TStringList FErrorList;
};

// The one shared null error handler, made on first use and released by the shut-down procedure
// RegisterNullObjects registers.
TRef<IdbErrorHandler> NullErrorHandler();

// Reads answer empty text, or this same object for a component of a composite type; writes do
// nothing. The operations come from hl7server/NullHl7TypeFields.def.
class TNullHl7Type : public TebInterfacedObject,
                     public virtual IHL7DR,
                     public virtual IHL7FN,
                     public virtual IHL7XPN,
                     public virtual IHL7XCN,
                     public virtual IHL7HD,
                     public virtual IHL7CX,
                     public virtual IHL7CE {
 public:
#define HALYARD_NULL_TEXT(Name)                     \
  std::string Get##Name() override { return {}; } \
  void Set##Name(const std::string&) override {}
#define HALYARD_NULL_PART(Name, Interface)                                      \
  TRef<Interface> Get##Name() override { return TRef<Interface>(this); } \
  void Set##Name(const TRef<Interface>&) override {}
#include "hl7server/NullHl7TypeFields.def"
#undef HALYARD_NULL_TEXT
#undef HALYARD_NULL_PART
};

// The null HL7 value the module holds from its registration until its shut-down.
TRef<IInterface> NullHl7Type();

// Registers the shut-down procedure (priority 1, "ebNullObj") that releases the shared null
// objects; further calls in one registration round do nothing.
void RegisterNullObjects();

}  // namespace halyard
