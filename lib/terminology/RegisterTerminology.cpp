/*
 * Plugs the terminology code into the rest of the program: its exception classes, two parsers, the
 * SNOMED lookup, the hooks that lead other layers to LOINC data, and the release of its caches at
 * shutdown. Both entry points hand their work as a callback to one shared TLibraryRegistration
 * object. Unregistering withdraws the lookup and the three hooks, while the exception table, the
 * parsers and the shutdown entries stay in place.
 */
#include "terminology/RegisterTerminology.h"

#include "core/LibraryRegistration.h"
#include "core/ebFrame.h"
#include "editing/ReportTitleCatalogue.h"
#include "hl7client/registrar/HL7RegistrarCodeSets.h"
#include "orders/LOINCRequestLists.h"
#include "terminology/HL7LOINC.h"
#include "terminology/SnomedCTParser.h"
#include "terminology/TermYacc.h"
#include "terminology/TerminologyExceptions.h"
#include "terminology/ebICDObjects.h"
#include "terminology/ebIntfSnomedLookup.h"
#include "terminology/ebSMFileCache.h"
#include "terminology/ebSMObjects.h"
#include "terminology/ebSnomedEmbedded.h"
#include "terminology/ebSnomedLite.h"
#include "terminology/ebTerminologyParser.h"
#include "util/ebCommon.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "terminology/TerminologyExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

TLibraryRegistration gTerminologyRegistration;

// Skips a unit that the framework already lists. Unregistering leaves the entries there, so a
// later registration would otherwise add the same release a second time.
void RegisterShutDownOnce(int priority, const char* unit, void (*release)()) {
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
    if (proc.UnitName == unit) return;
  try {
    FrameworkReg().RegisterStartupShutDownProcedure(priority, unit, nullptr, release);
  } catch (const EFrameworkAlreadyRunning&) {
    // Too late for this run: the cache then lives to the end of the process.
  }
}

}  // namespace

void RegisterTerminology() {
  gTerminologyRegistration.Register([] {
    RegisterExceptionTable();
    RegisterSnomedCTParser();
    RegisterTermQueryParser();
    RegisterSnomedLookup();
    SetReportTitleCatalogue(hl7loinc::FindCatalogueReportTitle);
    SetDefaultProcedureCodesHook(hl7loinc::BuildReportCodeCatalogue);
    SetLOINCRequestLists(hl7loinc::CreateLOINCRequestLists());
    RegisterShutDownOnce(kSMCacheShutdownPriority, kSMCacheUnit, ReleaseSMCache);
    RegisterShutDownOnce(kSMFileCacheShutdownPriority, kSMFileCacheUnit, ReleaseSMFileCache);
    // The unit name is the key of the duplicate test, so each entry needs its own: a release
    // registered under a name already listed is skipped.
    RegisterShutDownOnce(kSMCacheShutdownPriority, "ebSnomedLite", ReleaseSnomedLiteManager);
    RegisterShutDownOnce(kSMCacheShutdownPriority, "ebICDObjects", ReleaseICDCache);
    RegisterShutDownOnce(kSMCacheShutdownPriority, "ebTerminologyParser", ReleaseTerminologyReader);
    RegisterShutDownOnce(kSMCacheShutdownPriority, "ebSnomedEmbedded",
                         ReleaseEmbeddedSnomedLookup);
  });
}

void UnregisterTerminology() {
  gTerminologyRegistration.Unregister([] {
    UnregisterSnomedLookup();
    SetReportTitleCatalogue(nullptr);
    SetDefaultProcedureCodesHook(nullptr);
    SetLOINCRequestLists(nullptr);
  });
}

}  // namespace halyard
