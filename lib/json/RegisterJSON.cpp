// The JSON library's one registration call.
#include "json/RegisterJSON.h"

#include "core/LibraryRegistration.h"
#include "json/JSONExceptions.h"
#include "json/JSONParser.h"
#include "json/ebJSONReader.h"
#include "util/ebCommon.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "json/JSONExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

TLibraryRegistration gRegistration;

}  // namespace

void RegisterJSON() {
  gRegistration.Register([] {
    RegisterExceptionTable();
    RegisterJSONGrammars();
    RegisterJSONReaderGrammars();
  });
}

}  // namespace halyard
