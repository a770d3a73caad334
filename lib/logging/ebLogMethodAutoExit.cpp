// Exit objects of method tracing.
#include "logging/ebLogMethodAutoExit.h"

#include <utility>

namespace halyard {

TAutoExitLogEnterMethodBase::TAutoExitLogEnterMethodBase(const TObject* obj, TRef<IebLog> logObj)
    : FLog(std::move(logObj)), FObj(obj) {}

TAutoExitLogEnterMethod::TAutoExitLogEnterMethod(const TObject* obj, std::string methodName,
                                                 TRef<IebLog> logObj)
    : TAutoExitLogEnterMethodBase(obj, std::move(logObj)), FMethodName(std::move(methodName)) {}

TAutoExitLogEnterMethod::~TAutoExitLogEnterMethod() {
  if (!FLog) return;
  try {
    FLog->ExitMethod(FObj, FMethodName);
  } catch (...) {
  }
}

TAutoExitLogEnterMethodFmt::TAutoExitLogEnterMethodFmt(const TObject* obj,
                                                       const std::string& methodNameFmt,
                                                       const TArgs& methodNameArgs,
                                                       TRef<IebLog> logObj)
    : TAutoExitLogEnterMethodBase(obj, std::move(logObj)),
      FFormatParams(MakeFormatParams(methodNameFmt, methodNameArgs)) {}

TAutoExitLogEnterMethodFmt::~TAutoExitLogEnterMethodFmt() {
  if (!FLog) return;
  try {
    FLog->ExitMethod(FObj, FFormatParams.Fmt(), FFormatParams.Args());
  } catch (...) {
  }
}

}  // namespace halyard
