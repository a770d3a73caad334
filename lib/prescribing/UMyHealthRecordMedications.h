// The patient's medicines held in the national health record (My Health Record): the server call
// that fetches the record's medication document (SPQ^Z20) and the reader of that document, a CDA
// medication section, into medication items.
#pragma once

#include <cstddef>
#include <string>

#include "core/ebInterface.h"
#include "prescribing/ebMedicationItem.h"

namespace halyard {

class TXMLNode;

inline constexpr const char* kMyHRQueryTag = "MY_HEALTH_RECORD";
inline constexpr const char* kMyHRRetrieveMedications = "RetrievePatientMedications";
inline constexpr const char* kMyHRPatientIHIParameter = "PatientIHI";
inline constexpr const char* kMyHRProviderNumberParameter = "ProviderNumber";
// The largest document MedicationsFromCDA reads; a larger one is refused before parsing.
inline constexpr std::size_t kLargestMedicationDocument = 16u * 1024u * 1024u;
inline constexpr const char* kMedicationDocumentTooLarge =
    "The medication document is larger than 16 MiB and was not read.";

// Asks the server on "DEFAULT" (mtORU_R) for the record's medicines of the patient. True with the
// decoded document (UTF-8) when the reply's first RDT carries a non-empty one; false with an
// empty `documentText` otherwise. A failed exchange, an error reply or text that is no base64
// raises.
bool RetrieveMyHRMedicationData(const std::string& patientIHI, const std::string& providerNumber,
                                std::string& documentText);

// One item per "entry" (any case) of the document root's first "section" that holds a
// "substanceAdministration" (exact); every other name is matched exactly. `hl7Date`, when not
// empty, is every item's start date. Text that is no XML raises the parser's EXMLParseError; a
// document over kLargestMedicationDocument raises EQDException; missing elements leave their
// item properties unset.
TRef<IQDMedicationItemList> MedicationsFromCDA(const std::string& cdaText,
                                               const std::string& hl7Date);

// Fills the item from one substanceAdministration element.
void ReadSubstanceAdministration(const TXMLNode& substanceAdministration,
                                 IQDMedicationItem& item);

}  // namespace halyard
