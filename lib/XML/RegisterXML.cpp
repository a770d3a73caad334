/*
 * Gathers the set-up of the XML classes, the lite parser and the exception table in one callback,
 * which RegisterXML hands to a registration object shared by its calls.
 */
#include "XML/RegisterXML.h"

#include "XML/LibxmlSetup.h"
#include "XML/XMLLiteParser.h"
#include "XML/XMLExceptions.h"
#include "XML/ebDOMLiteIntf.h"
#include "core/LibraryRegistration.h"
#include "util/ebCommon.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "XML/XMLExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

TLibraryRegistration gRegistration;

}  // namespace

void RegisterXML() {
  gRegistration.Register([] {
    RegisterXMLClasses();
    RegisterXMLLiteParser();
    RegisterExceptionTable();
  });
}

}  // namespace halyard
