// The built-in catalogue of report and test types: LOINC, SNOMED CT and MBS coded elements
// grouped by clinical report area (tables/ReportCodes.tsv), extended by the site file
// "ExtraReportCodes.txt"; its look-up by code, its CSV exports for order entry's request lists
// and the mail merge's SNOMED CT check marks. The fixed LOINC codes of header and text
// observations are hl7/util/HL7LOINC.h's.
#pragma once

#include <string>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

class ILOINCRequestLists;

inline constexpr const char* kExtraReportCodesFile = "ExtraReportCodes.txt";
inline constexpr const char* kAddExtraCodesLocation = "AddExtraCodes";
inline constexpr const char* kClinicalCatalogueFile = "CLINICAL";
inline constexpr const char* kRadiologyCatalogueFile = "RADIOLOGY";
inline constexpr const char* kCatalogueListRequired = "A catalogue list is required";

// The unit's names live in a namespace of their own: the editing model's seam already declares
// FindCatalogueReportTitle, which answers with this one once the terminology is registered.
namespace hl7loinc {

// Each builder appends to the list (required: null fails an assertion).
// The configured catalogue for reports: the general group, the group of every configured report
// area ("COMSERVER" / "AREAS_OF_INTEREST"), the site file's codes.
void BuildReportCodeCatalogue(const TRef<IHL7CEList>& list);
// The clinical groups (every area but radiology and nuclear medicine, with the general group)
// and the site file's codes; the radiology and nuclear medicine groups. `forRequest` takes the
// entries' request texts. The configuration is not read.
void BuildClinicalCatalogue(const TRef<IHL7CEList>& list, bool forRequest);
void BuildRadiologyCatalogue(const TRef<IHL7CEList>& list, bool forRequest);
// Appends the site file's codes: lines "identifier^text^coding system"; a line of any other
// shape, or with no text, is skipped; a failure is logged under "AddExtraCodes" and what was read
// before it stays.
void AddExtraCodes(const TRef<IHL7CEList>& list);

// A copy of the configured catalogue's entry for `code`: the first whose text is the configured
// report code name ("COMSERVER" / "REPORT_CODE_NAME", case ignored), else the last with the
// code; an empty element (never null) for an empty or unknown code.
TRef<IHL7CE> FindCatalogueReportTitle(const std::string& code);

// The request-list CSV of the list: the key and title lines, then a line per entry; CRLF ends.
std::string CatalogueToCSV(const TRef<IHL7CEList>& list);
// `text` is the list's CSV and `digest` its MD5 (32 lower-case digits); the file replaced with
// the text (UTF-8, no byte-order mark), its folder made first. A failure to write raises.
void WriteCatalogueFile(std::string& text, const TRef<IHL7CEList>& list,
                        const std::string& fileName, std::string& digest);
// The clinical (or radiology) catalogue with request texts, sorted by text, identifier and
// alternate text (case ignored), written to "<data folder>/FILES/CLINICAL" (or "RADIOLOGY").
void ExportClinicalCatalogue(std::string& text, std::string& fileName, std::string& digest);
void ExportRadiologyCatalogue(std::string& text, std::string& fileName, std::string& digest);
// Order entry's builder of the two lists over the exports.
TRef<ILOINCRequestLists> CreateLOINCRequestLists();

// The mail merge's check mark: false unless the element (or its alternate) is SNOMED CT; then
// "31874001" (yes) gives true and checked, "64100000" (no) true and not checked, the identifier
// before the alternate; any other code false.
bool GetSnomedYesNo(const TRef<IHL7CE>& codedElement, bool& checked);

}  // namespace hl7loinc

}  // namespace halyard
