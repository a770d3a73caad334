// The report-title catalogue (LOINC and SNOMED CT report types) as the editing model asks it for
// the title of a code, and the HL7 look-up table the order set-up reads coding details from.
// The terminology subsystem installs the catalogue; without it every code gives an empty title.
#pragma once

#include <functional>
#include <string>

#include "core/ebInterface.h"

namespace halyard {

class IHL7CE;

// The catalogue's title of `code`; an empty CE (never null) when it has none.
using TReportTitleCatalogue = std::function<TRef<IHL7CE>(const std::string& code)>;
// Null restores the default (no titles).
void SetReportTitleCatalogue(TReportTitleCatalogue catalogue);
TRef<IHL7CE> FindCatalogueReportTitle(const std::string& code);

// The description and coding system of `code` in HL7 table `tableName`: true with the table's
// text and "HL7" plus the table number padded to four digits; false with the code itself and
// "L" for a code the table lacks; false with both empty for an empty code.
using TCodingDetailsLookup =
    std::function<bool(const std::string& tableName, const std::string& code,
                       std::string& description, std::string& codingSystem)>;
// Null restores the default: the process's HL7 look-up tables.
void SetCodingDetailsLookup(TCodingDetailsLookup lookup);
bool GetCodingDetails(const std::string& tableName, const std::string& code,
                      std::string& description, std::string& codingSystem);

}  // namespace halyard
