// The HTML library's one registration call.
#include "html/RegisterHTML.h"

#include "core/LibraryRegistration.h"
#include "html/HTMLExceptions.h"
#include "html/ebhtmlOBXCD.h"
#include "html/ebhtmlOBXED.h"
#include "html/ebhtmlOBXRP.h"
#include "html/ebhtmlOBXValues.h"
#include "html/ebhtmlOBXXCN.h"
#include "util/ebCommon.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "html/HTMLExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

TLibraryRegistration gHTMLRegistration;

}  // namespace

void RegisterHTML() {
  gHTMLRegistration.Register([] {
    RegisterExceptionTable();
    RegisterOBXValueRenderers();
    RegisterOBXRPRenderer();
    RegisterOBXEDRenderer();
    RegisterOBXCDRenderer();
    RegisterOBXXCNRenderer();
  });
}

}  // namespace halyard
