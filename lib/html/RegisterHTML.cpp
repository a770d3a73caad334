// The HTML library's one registration call.
#include "html/RegisterHTML.h"

#include "core/LibraryRegistration.h"
#include "html/HTMLExceptions.h"
#include "html/obx/ebhtmlOBXCD.h"
#include "html/obx/ebhtmlOBXED.h"
#include "html/obx/ebhtmlOBXRP.h"
#include "html/obx/ebhtmlOBXValues.h"
#include "html/obx/ebhtmlOBXXCN.h"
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
