/*
 * Builds the HL7 coded elements that prescribing messages carry and converts a few catalogue
 * texts. Every element is made by one helper, MakeCE, either from a row of the generated
 * fixed-code table or from the caller's text under a set identifier or coding system. The drug
 * source functions translate both ways between a name and its position in one array. The text
 * functions expand dosing abbreviations and rewrite superscript markup. Nothing here keeps state
 * between calls.
 */
#include "prescribing/UPrescribingCodes.h"

#include <array>

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/types/HL7Contrns.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// A name's position is its drug source number, so reordering the names changes the meaning of
// numbers already held by items. Raising kDrugSourceCount without adding a name leaves a null
// pointer at the end.
constexpr std::array<const char*, kDrugSourceCount> kDrugSourceNames = {
    "QD", "RxNorm", "MIMS", "AUSDI", "PBS", "SNOMED CT-AU"};

// All six parameters are strings, so swapped arguments still compile. The order is identifier,
// text, coding system, then the same three for the alternate.
TRef<IHL7CE> MakeCE(const std::string& identifier, const std::string& text,
                    const std::string& codingSystem, const std::string& altIdentifier = "",
                    const std::string& altText = "", const std::string& altCodingSystem = "") {
  return TRef<IHL7CE>(MakeRef<TDefaultCE>(identifier, text, codingSystem, altIdentifier, altText,
                                          altCodingSystem));
}

TRef<IHL7CE> LocalTextCE(const char* identifier, const std::string& text) {
  return MakeCE(identifier, text, "L");
}

}  // namespace

TRef<IHL7CE> FixedCodeCE(TFixedCode code) {
  // The enumeration value is used directly as the row index, without a range check, so the rows
  // must stand in the order of TFixedCode.
  const TFixedCodeRow& row = kFixedCodeRows[static_cast<int>(code)];
  return MakeCE(row.Identifier, row.Text, row.CodingSystem);
}

#define HALYARD_DEFINE_FIXED_CODE(name) \
  TRef<IHL7CE> name() { return FixedCodeCE(TFixedCode::name); }
// Defines one function per listed code; the name serves both as the function and as the TFixedCode
// member.
HALYARD_FIXED_PRESCRIBING_CODES(HALYARD_DEFINE_FIXED_CODE)
#undef HALYARD_DEFINE_FIXED_CODE

std::string MedicareAssigningAuthority() { return kAuthorityAUSHIC; }

TRef<IHL7CE> MedicareCodedCE(const std::string& aText) {
  return MakeCE("", aText, MedicareAssigningAuthority());
}

TRef<IHL7CE> CustomDrugCE(const std::string& aText) { return MakeCE("", aText, "CUSTOM-DRUG"); }

// The hyphen is always written: "12" and "34" give "12-34", and two empty texts give "-".
TRef<IHL7CE> AuthorityRequiredCE(const std::string& a, const std::string& b) {
  return MakeCE("Authority Required Code", a + "-" + b, "L");
}

// ReadScriptType finds the script type by this identifier, so the two must stay the same.
TRef<IHL7CE> ScriptTypeCE(const std::string& aText, const std::string& aAltText) {
  return MakeCE("SCRIPT_TYPE", aText, "L", "", aAltText, "");
}

// Takes the coding system before the text, the reverse of MakeCE.
TRef<IHL7CE> CodedTextCE(const std::string& aIdentifier, const std::string& aCodingSystem,
                         const std::string& aText, const std::string& aAltText) {
  return MakeCE(aIdentifier, aText, aCodingSystem, "", aAltText, "");
}

TRef<IHL7CE> PBSMCodeCE(const std::string& aIdentifier) { return MakeCE(aIdentifier, "", "PBSM"); }

// The alternate coding system comes before the alternate identifier here, and the call below swaps
// them back for MakeCE.
TRef<IHL7CE> AMTCodeCE(const std::string& aText, const std::string& aAltCodingSystem,
                       const std::string& aAltIdentifier) {
  return MakeCE("", aText, "AMT", aAltIdentifier, "", aAltCodingSystem);
}

TRef<IHL7CE> ClosingTheGapCE(const std::string& aText, const std::string& aAltIdentifier) {
  return MakeCE("CLOSING_THE_GAP", aText, "L", aAltIdentifier, "", "");
}

TRef<IHL7CE> UnlistedRepatItemCE(const std::string& aText) {
  return LocalTextCE("UNLISTED_REPAT_ITEM", aText);
}
TRef<IHL7CE> EmergencySupplyCE(const std::string& aText) {
  return LocalTextCE("EMERGENCY_SUPPLY", aText);
}
TRef<IHL7CE> ARNCodeCE(const std::string& aText) { return LocalTextCE("ARN", aText); }
TRef<IHL7CE> MySLConsentCE(const std::string& aText) {
  return LocalTextCE("MY_SL_CONSENT", aText);
}
TRef<IHL7CE> SendToPharmacyCE(const std::string& aText) {
  return LocalTextCE("SEND_TO_PHARMACY", aText);
}
TRef<IHL7CE> NameOfPharmacyCE(const std::string& aText) {
  return LocalTextCE("NAME_OF_PHARMACY", aText);
}
TRef<IHL7CE> ActiveIngredientPrescribingCE(const std::string& aText) {
  return LocalTextCE("ACTIVE_INGREDIENT_PRESCRIBING", aText);
}

// The -1 for an unknown name can go straight to DrugSourceName, which refuses it and clears the
// name.
int DrugSourceIDFromName(std::string_view s) {
  for (int i = 0; i < kDrugSourceCount; ++i) {
    if (SameText(kDrugSourceNames[i], s)) return i;
  }
  return -1;
}

bool DrugSourceName(int index, std::string& name) {
  if (index < 0 || index >= kDrugSourceCount) {
    name.clear();
    return false;
  }
  name = kDrugSourceNames[index];
  return true;
}

// The table is compared with the stripped, upper-cased form, so its codes must be upper case
// without full stops: "b.d." is looked up as "BD". When no row matches, the text keeps its own
// spelling and case.
std::string ExpandDoseAbbreviation(std::string_view s) {
  if (s.empty()) return "";
  const std::string code = UpperCase(StringReplace(s, ".", "", rfReplaceAll));
  for (const TDoseAbbreviationRow& row : kDoseAbbreviationRows) {
    if (code == row.Code) return std::string(row.Expansion) + ".";
  }
  return std::string(s) + ".";
}

// For example "10<sup>6</sup>/mL" becomes "10^6/mL". Case is ignored only in finding the tags; the
// remaining text keeps its own.
std::string SuperscriptToCaret(std::string_view s) {
  if (IsNumericText(s, true)) return std::string(s);
  const std::string opened = StringReplace(s, "<SUP>", "^", rfReplaceAll | rfIgnoreCase);
  return StringReplace(opened, "</SUP>", "", rfReplaceAll | rfIgnoreCase);
}

}  // namespace halyard
