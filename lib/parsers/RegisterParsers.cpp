/*
 * Hands one registration object a function that registers the exception classes, expanded from the
 * same table that declares them, and then the date grammar.
 */
#include "parsers/RegisterParsers.h"

#include "core/LibraryRegistration.h"
#include "parsers/DateEditParser.h"
#include "parsers/ParsersExceptions.h"
#include "parsers/SSException.h"
#include "util/ebCommon.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "parsers/ParsersExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

TLibraryRegistration gRegistration;

}  // namespace

void RegisterParsers() {
  gRegistration.Register([] {
    RegisterExceptionTable();
    RegisterDateEditParser();
  });
}

}  // namespace halyard
