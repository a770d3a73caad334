/*
 * Keeps two replaceable lookups, one for report titles and one for coding details, each in a hook
 * that the setters fill and the finders read on every call. With nothing installed, a title query
 * gives an empty coded element and a coding query goes to the HL7 table lookup.
 */
#include "editing/ReportTitleCatalogue.h"

#include "editing/EditingHook.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/caches/DLookupTables.h"

namespace halyard {

namespace {

TEditingHook<TReportTitleCatalogue>& ReportTitleHook() {
  static TEditingHook<TReportTitleCatalogue> hook;
  return hook;
}

TEditingHook<TCodingDetailsLookup>& CodingDetailsHook() {
  static TEditingHook<TCodingDetailsLookup> hook;
  return hook;
}

}  // namespace

void SetReportTitleCatalogue(TReportTitleCatalogue catalogue) {
  ReportTitleHook().Set(std::move(catalogue));
}

TRef<IHL7CE> FindCatalogueReportTitle(const std::string& code) {
  if (TReportTitleCatalogue catalogue = ReportTitleHook().Get())
    if (TRef<IHL7CE> title = catalogue(code)) return title;
  // Also reached when the installed catalogue answers null, so callers can read the result without
  // a test.
  return MakeRef<TDefaultCE>();
}

void SetCodingDetailsLookup(TCodingDetailsLookup lookup) {
  CodingDetailsHook().Set(std::move(lookup));
}

bool GetCodingDetails(const std::string& tableName, const std::string& code,
                      std::string& description, std::string& codingSystem) {
  // An installed lookup has the last word: when it answers false, the HL7 tables are not asked as
  // well.
  if (TCodingDetailsLookup lookup = CodingDetailsHook().Get())
    return lookup(tableName, code, description, codingSystem);
  return GetHL7TableLookup()->GetCodingDetails(tableName, code, description, codingSystem);
}

}  // namespace halyard
