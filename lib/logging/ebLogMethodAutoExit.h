// Exit objects that a log sink hands back from EnterMethodAutoExit: releasing the last reference
// records the method's exit in the same sink.
#pragma once

#include <string>

#include "core/ebFormatArgUtil.h"
#include "core/ebLogIntf.h"

namespace halyard {

// Holds the sink that made it (so the sink lives at least as long) and the traced object, which
// it does not own and which may be null.
class TAutoExitLogEnterMethodBase : public TebInterfacedObject {
 public:
  TAutoExitLogEnterMethodBase(const TObject* obj, TRef<IebLog> logObj);

 protected:
  TRef<IebLog> FLog;
  const TObject* FObj;
};

// Records ExitMethod(Obj, MethodName) on destruction.
class TAutoExitLogEnterMethod : public TAutoExitLogEnterMethodBase {
 public:
  TAutoExitLogEnterMethod(const TObject* obj, std::string methodName, TRef<IebLog> logObj);
  // A failure of the sink's ExitMethod is swallowed: destructors never throw.
  ~TAutoExitLogEnterMethod() override;

 private:
  std::string FMethodName;
};

// Records ExitMethod(Obj, format, arguments) on destruction with its own copy of the format and
// arguments, so the caller's argument values may change or go meanwhile.
class TAutoExitLogEnterMethodFmt : public TAutoExitLogEnterMethodBase {
 public:
  TAutoExitLogEnterMethodFmt(const TObject* obj, const std::string& methodNameFmt,
                             const TArgs& methodNameArgs, TRef<IebLog> logObj);
  ~TAutoExitLogEnterMethodFmt() override;

 private:
  TFormatParams FFormatParams;
};

}  // namespace halyard
