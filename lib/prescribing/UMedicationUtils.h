// The small services the prescription model, its JSON forms and the prescribing screens share:
// the text forms of the prescribing enumerations, the label each state prints the authority
// number under, and the script type a prescription order carries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "collections/HDValue.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/ISTFGen.h"
#include "medication/URxPack.h"
#include "medication/URxPackList.h"  // completes the pack's equivalent-pack member
#include "prescribing/PrescribingEnumsGen.h"

namespace halyard {

// Writing gives the exact text; reading ignores ASCII case and nothing else (blanks count).
std::string RestrictionTypeToStr(TRestrictionType value);
// Raises EQDException "Unknown restriction type "<text>"." for any other text.
TRestrictionType StrToRestrictionType(std::string_view text);

// authRPBSUnlistedforRepat (and any value outside the enumeration) has no text: raises
// EQDException "Unknown authority type "authRPBSUnlistedforRepat".".
std::string AuthorityTypeToStr(TAuthorityType value);
// Raises EQDException "Unknown authority type "<text>"." for any other text.
TAuthorityType StrToAuthorityType(std::string_view text);
// The authorities whose script carries an approval number and an authority form number.
bool AuthorityCarriesApprovalNumbers(TAuthorityType type);

// Values outside an enumeration give "".
std::string PrescriberTypeToStr(TPrescriberType value);
std::string ActiveIngredientPrescribingTypeToStr(TActiveIngredientPrescribingType value);
std::string PrescribingItemStateToStr(TPrescribingItemState value);

// Raises EQDException "Unknown prescriber type "<text>"." for any other text.
TPrescriberType StrToPrescriberType(std::string_view text);

// An ordinal outside 0..2 gives "".
std::string PrescriptionTypeToStr(std::int32_t ordinal);
// "Private" and "RPBS" give their members; every other text gives ptPBS.
TPrescriptionType StrToPrescriptionType(std::string_view text);

// An ordinal outside the enumeration gives "".
std::string PrescriptionStatusTypeToStr(std::int32_t ordinal);
// Any text outside the enumeration gives pstNew.
TPrescriptionStatusType StrToPrescriptionStatusType(std::string_view text);

// Any text outside the enumeration gives aiptBrandOnly.
TActiveIngredientPrescribingType StrToActiveIngredientPrescribingType(std::string_view text);
// Any text outside the enumeration gives psUnknown.
TPrescribingItemState StrToPrescribingItemState(std::string_view text);

// The label under which the prescriber's state (its abbreviation, any case) prints the
// authority number; "Approval Number" for anything else.
std::string AuthorityNumberLabel(std::string_view state);

// The first pharmacy instruction of rxo whose identifier is "SCRIPT_TYPE" (any case) gives the
// prescription type from its text and alternateText from its alternate text: true. Without one
// the answer is false and prescriptionType is left as it is; alternateText is always reset.
bool ReadScriptType(const TRef<IRXO>& rxo, TPrescriptionType& prescriptionType,
                    std::string& alternateText);

// The concept that names a catalogue pack: its key, its product pack name and its drug source,
// with the AMT pack code (TPP of a TPUU, MPP of an MPUU; the kind as alternate text), else the
// PBS code, else the SNOMED CT substance (MPUU) or product (TPUU) code as alternate.
TRef<IHL7CE> PackToConcept(const TRef<TRxPack>& pack);
// The requested give code of a prescription order for the pack.
TRef<IHL7CE> PackToGiveCode(const TRef<TRxPack>& pack);
// Rebuilds a pack from a stored give code: its key as a "PK" mapping, its description, drug
// source (-1 for a coding system that names none), term type and, for a TPUU, the medicinal
// product.
void FillPackFromGiveCode(const TRef<IHL7CE>& giveCode, const TRef<TRxPack>& pack);

// Catalogue look-ups over "prescribable/lookup/pack" on "DEFAULT". Transport errors pass through.
// Whether the catalogue holds the pack; a status other than 200 raises Exception "Server
// returned <status> on REST call "<URL>". <PK>"; a body that is no Boolean text is false.
bool PackExists(const std::string& pk, std::int32_t drugSource);
// The pack; a status other than 200 raises EQDException "Pack (PK: <PK>) is not found in this
// MIMS version."; a body that is not JSON raises the JSON reader's error.
TRef<TRxPack> LookupPack(const std::string& pk);
// False with pack empty for a status other than 200; raises only what the call and the JSON
// reader raise.
bool TryLookupPack(const std::string& pk, const std::string& drugSource, TRef<TRxPack>& pack);

// The staff record of the prescribing user: the provider cache's record of `upin` (identifier
// type "UPIN", from the master file, null when the server fails) when it carries a prescriber
// number. Otherwise false, `stf` null, and the log says why at level 4. `otherProviders` is not
// searched.
bool FindPrescriberSTF(const std::string& upin, const TRef<IHL7XCNList>& otherProviders,
                       TRef<ISTF>& stf);

// Appends the note to the stored prescription `key` (SPQ^Z13 "APPEND_PRESCRIPTION_NOTE" on
// "DEFAULT", the note as procedure name, one parameter "key"). A failure of the exchange is
// logged and answers false; the reply is not read.
bool AppendPrescriptionNotes(const std::string& key, const std::string& note);

}  // namespace halyard
