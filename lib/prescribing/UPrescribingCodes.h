// The program's fixed prescribing codes as free-standing HL7 coded elements, the names of the
// catalogue's drug sources, the expansion of Latin dosing abbreviations and the clean-up of
// superscript markup in catalogue strengths. The state scope itself (TRxRegion, its texts and
// StrToRxRegion) lives with the catalogue in medication/UMedicationCore.h.
#pragma once

#include <string>
#include <string_view>

#include "collections/HDValue.h"
#include "hl7/HL7ValuesGen.h"
#include "prescribing/PrescribingTablesGen.h"

namespace halyard {

// Codes that take no argument (identifier, text and coding system from the fixed-code table).
#define HALYARD_DECLARE_FIXED_CODE(name) TRef<IHL7CE> name();
HALYARD_FIXED_PRESCRIBING_CODES(HALYARD_DECLARE_FIXED_CODE)
#undef HALYARD_DECLARE_FIXED_CODE

// The coded element of a fixed code by its table entry.
TRef<IHL7CE> FixedCodeCE(TFixedCode code);

// The coding system of Medicare-coded items: the Medicare assigning authority ("AUSHIC").
std::string MedicareAssigningAuthority();

// Text aText under the Medicare assigning authority, no identifier.
TRef<IHL7CE> MedicareCodedCE(const std::string& aText);
// Text aText under "CUSTOM-DRUG", no identifier: the give code of an item without a pack.
TRef<IHL7CE> CustomDrugCE(const std::string& aText);
// "Authority Required Code" with the text a + "-" + b under "L".
TRef<IHL7CE> AuthorityRequiredCE(const std::string& a, const std::string& b);
// "SCRIPT_TYPE" with text and alternate text under "L".
TRef<IHL7CE> ScriptTypeCE(const std::string& aText, const std::string& aAltText);
TRef<IHL7CE> CodedTextCE(const std::string& aIdentifier, const std::string& aCodingSystem,
                         const std::string& aText, const std::string& aAltText);
// An identifier under "PBSM", no text.
TRef<IHL7CE> PBSMCodeCE(const std::string& aIdentifier);
// Text under "AMT" with an alternate identifier and coding system.
TRef<IHL7CE> AMTCodeCE(const std::string& aText, const std::string& aAltCodingSystem,
                       const std::string& aAltIdentifier);
TRef<IHL7CE> ClosingTheGapCE(const std::string& aText, const std::string& aAltIdentifier);
// The local codes that carry only a text: "UNLISTED_REPAT_ITEM", "EMERGENCY_SUPPLY", "ARN",
// "MY_SL_CONSENT", "SEND_TO_PHARMACY", "NAME_OF_PHARMACY", "ACTIVE_INGREDIENT_PRESCRIBING".
TRef<IHL7CE> UnlistedRepatItemCE(const std::string& aText);
TRef<IHL7CE> EmergencySupplyCE(const std::string& aText);
TRef<IHL7CE> ARNCodeCE(const std::string& aText);
TRef<IHL7CE> MySLConsentCE(const std::string& aText);
TRef<IHL7CE> SendToPharmacyCE(const std::string& aText);
TRef<IHL7CE> NameOfPharmacyCE(const std::string& aText);
TRef<IHL7CE> ActiveIngredientPrescribingCE(const std::string& aText);

// The drug sources of catalogue items by number: 0 "QD", 1 "RxNorm", 2 "MIMS", 3 "AUSDI",
// 4 "PBS", 5 "SNOMED CT-AU".
inline constexpr int kDrugSourceCount = 6;
// The number of the first name equal to s without regard to ASCII case; -1 when none is.
int DrugSourceIDFromName(std::string_view s);
// False with an empty name when index is outside 0 to 5.
bool DrugSourceName(int index, std::string& name);

// s followed by "." — or, when s without its full stops and upper-cased is a dosing
// abbreviation, the expansion followed by "."; an empty s gives "".
std::string ExpandDoseAbbreviation(std::string_view s);

// Numeric text (digits, "+", "-", "." or empty) unchanged; otherwise every "<SUP>" becomes "^"
// and every "</SUP>" goes, both without regard to case.
std::string SuperscriptToCaret(std::string_view s);

}  // namespace halyard
