/*
 * Converts prescribing codes to and from their texts, maps drug packs to and from HL7 coded
 * elements, and calls the server about packs, prescribers and prescription notes. The text
 * conversions share IndexOfText and TextAt, which use the enum's ordinal as the index into a text
 * table, so each table must keep the order of its enum. Unknown text raises for some types and
 * falls back to a default for others. PackToGiveCode and FillPackFromGiveCode form a pair, the
 * second reading the fields that the first fills. The pack calls start from NewPackCall and are
 * judged by their response number.
 */
#include "prescribing/UMedicationUtils.h"

#include "core/StrCase.h"
#include "core/ebException.h"
#include "connection/RemoteProcedure.h"
#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "medication/UClientREST.h"
#include "medication/URxLookups.h"
#include "prescribing/UPrescribingCodes.h"

namespace halyard {

namespace {

// The ordinal of the first text equal to `text` without regard to case; -1 when none is.
template <std::size_t N>
int IndexOfText(const char* const (&texts)[N], std::string_view text) {
  for (std::size_t i = 0; i < N; ++i) {
    // A null entry is an ordinal without a text. It is skipped before the comparison, so no text
    // can lead to that ordinal.
    if (texts[i] != nullptr && SameText(texts[i], text)) return static_cast<int>(i);
  }
  return -1;
}

// Gives an empty text for a negative ordinal, one past the end and one whose entry is null. Some
// callers pass on raw integers, so the range test has to come before the indexing: with three
// texts, 0 to 2 are looked up, while -1 and 3 give an empty text.
template <std::size_t N>
std::string TextAt(const char* const (&texts)[N], std::int64_t ordinal) {
  if (ordinal < 0 || ordinal >= static_cast<std::int64_t>(N) || texts[ordinal] == nullptr) {
    return "";
  }
  return texts[ordinal];
}

// Never returns, so callers can cast the index straight after their check.
// StrToRestrictionType("abc"), with no such text in the table, raises: Unknown restriction type
// "abc".
[[noreturn]] void RaiseUnknown(const char* what, std::string_view text) {
  throw EQDException(std::string("Unknown ") + what + " \"" + std::string(text) + "\".");
}

}  // namespace

std::string RestrictionTypeToStr(TRestrictionType value) {
  return TextAt(kRestrictionTypeTexts, static_cast<int>(value));
}

TRestrictionType StrToRestrictionType(std::string_view text) {
  const int index = IndexOfText(kRestrictionTypeTexts, text);
  if (index < 0) RaiseUnknown("restriction type", text);
  return static_cast<TRestrictionType>(index);
}

// An ordinal without a text raises here, where the other conversions to text return an empty one.
std::string AuthorityTypeToStr(TAuthorityType value) {
  std::string text = TextAt(kAuthorityTypeTexts, static_cast<std::int32_t>(value));
  if (text.empty()) RaiseUnknown("authority type", "authRPBSUnlistedforRepat");
  return text;
}

TAuthorityType StrToAuthorityType(std::string_view text) {
  const int index = IndexOfText(kAuthorityTypeTexts, text);
  if (index < 0) RaiseUnknown("authority type", text);
  return static_cast<TAuthorityType>(index);
}

std::string PrescriberTypeToStr(TPrescriberType value) {
  return TextAt(kPrescriberTypeTexts, static_cast<int>(value));
}

std::string ActiveIngredientPrescribingTypeToStr(TActiveIngredientPrescribingType value) {
  return TextAt(kActiveIngredientPrescribingTypeTexts, static_cast<int>(value));
}

std::string PrescribingItemStateToStr(TPrescribingItemState value) {
  return TextAt(kPrescribingItemStateTexts, static_cast<int>(value));
}

TPrescriberType StrToPrescriberType(std::string_view text) {
  const int index = IndexOfText(kPrescriberTypeTexts, text);
  if (index < 0) RaiseUnknown("prescriber type", text);
  return static_cast<TPrescriberType>(index);
}

std::string PrescriptionTypeToStr(std::int32_t ordinal) {
  return TextAt(kPrescriptionTypeTexts, ordinal);
}

// Text that matches nothing becomes ptPBS without an error, so a caller cannot tell a real match
// from the fallback. ReadScriptType takes its type from here and behaves the same.
TPrescriptionType StrToPrescriptionType(std::string_view text) {
  const int index = IndexOfText(kPrescriptionTypeTexts, text);
  return index < 0 ? TPrescriptionType::ptPBS : static_cast<TPrescriptionType>(index);
}

std::string PrescriptionStatusTypeToStr(std::int32_t ordinal) {
  return TextAt(kPrescriptionStatusTypeTexts, ordinal);
}

TPrescriptionStatusType StrToPrescriptionStatusType(std::string_view text) {
  const int index = IndexOfText(kPrescriptionStatusTypeTexts, text);
  return index < 0 ? TPrescriptionStatusType::pstNew : static_cast<TPrescriptionStatusType>(index);
}

TActiveIngredientPrescribingType StrToActiveIngredientPrescribingType(std::string_view text) {
  const int index = IndexOfText(kActiveIngredientPrescribingTypeTexts, text);
  return index < 0 ? TActiveIngredientPrescribingType::aiptBrandOnly
                   : static_cast<TActiveIngredientPrescribingType>(index);
}

TPrescribingItemState StrToPrescribingItemState(std::string_view text) {
  const int index = IndexOfText(kPrescribingItemStateTexts, text);
  return index < 0 ? TPrescribingItemState::psUnknown : static_cast<TPrescribingItemState>(index);
}

std::string AuthorityNumberLabel(std::string_view state) {
  struct Label {
    const char* state;
    const char* label;
  };
  static constexpr Label kLabels[] = {
      {"NSW", "Authorisation Number"}, {"NT", "Authorisation Number"},
      {"WA", "Authority Number"},      {"TAS", "Authority Number"},
      {"QLD", "Approval Number"},      {"ACT", "Approval Number"},
      {"SA", "Permit Number"},         {"VIC", "Warrant Number"},
  };
  for (const Label& entry : kLabels) {
    if (SameText(entry.state, state)) return entry.label;
  }
  // A state that is empty or not listed gets the same label as QLD and ACT.
  return "Approval Number";
}

// When this returns false, prescriptionType keeps the caller's value but alternateText has been
// cleared, so a caller that needs a default type must set it beforehand. The first SCRIPT_TYPE
// instruction decides and later ones are ignored. True means only that such an instruction was
// found, since its text may have fallen back to ptPBS.
bool ReadScriptType(const TRef<IRXO>& rxo, TPrescriptionType& prescriptionType,
                    std::string& alternateText) {
  alternateText.clear();
  if (!rxo) return false;
  const std::int32_t count = rxo->Providers_Pharmacy_Instructions_count();
  for (std::int32_t i = 0; i < count; ++i) {
    TRef<IHL7CE> ce = rxo->GetProviders_Pharmacy_Instructions(i);
    if (ce && SameText(ce->GetIdentifier(), "SCRIPT_TYPE")) {
      prescriptionType = StrToPrescriptionType(ce->GetText());
      alternateText = ce->GetAlternateText();
      return true;
    }
  }
  return false;
}

namespace {

std::string DrugSourceNameOf(const TRef<TRxPack>& pack) {
  std::string name;
  DrugSourceName(pack->GetDrugSourceID(), name);
  return name;
}

}  // namespace

// The alternate fields carry one code, chosen in the order AMT, PBS, SCT. A TPUU pack whose TPP
// mapping is "111" gets alternate identifier "111", alternate text "TPP" and coding system "AMT".
// Without that mapping but with PBS code "222B" it gets "222B", no alternate text and "PBS". A
// null pack gives a default element, so the result is never null.
TRef<IHL7CE> PackToConcept(const TRef<TRxPack>& pack) {
  if (!pack) return TRef<IHL7CE>(MakeRef<TDefaultCE>());
  const std::string termType = pack->GetTermType();
  std::string code;
  std::string codeKind;
  if (termType == "TPUU" || termType == "MPUU") {
    const std::string kind = termType == "TPUU" ? "TPP" : "MPP";
    code = pack->GetMappings()->GetAMTCode(kind);
    // The kind is kept only along with an AMT code, so the alternate text never names a kind for a
    // PBS or SCT code.
    if (!code.empty()) codeKind = kind;
  }
  std::string altIdentifier;
  std::string altCodingSystem;
  if (!code.empty()) {
    altIdentifier = code;
    altCodingSystem = "AMT";
  } else if (const std::string pbs = pack->PBSCode(); !pbs.empty()) {
    altIdentifier = pbs;
    altCodingSystem = "PBS";
  } else {
    // Only MPUU and TPUU packs have this last choice; for another term type without a PBS code the
    // alternate fields stay empty.
    const std::string sct = termType == "MPUU"   ? pack->SCTSubstanceCode()
                            : termType == "TPUU" ? pack->SCTProductCode()
                                                 : std::string();
    if (!sct.empty()) {
      altIdentifier = sct;
      altCodingSystem = "SCT";
    }
  }
  return TRef<IHL7CE>(MakeRef<TDefaultCE>(pack->SourcePrimaryKey(), pack->ProductPackName(),
                                          DrugSourceNameOf(pack), altIdentifier, codeKind,
                                          altCodingSystem));
}

// Here the alternate identifier holds the term type and not a code as in PackToConcept, so the two
// elements cannot stand in for each other. FillPackFromGiveCode relies on this layout.
TRef<IHL7CE> PackToGiveCode(const TRef<TRxPack>& pack) {
  if (!pack) return TRef<IHL7CE>(MakeRef<TDefaultCE>());
  const std::string text = pack->IsTPUU() ? pack->ProductPackNameExtended()
                                          : pack->GetDescription();
  std::string altText;
  const std::string termType = pack->GetTermType();
  // A pack without generics gets no alternate text. TPUU takes the ingredients first and then the
  // PBS medicinal product; MPUU takes its own description first and then the ingredients.
  if (pack->GetGenerics()->GetCount() > 0) {
    if (termType == "TPUU") {
      altText = pack->IngredientDescriptionWithoutStrengthForm();
      if (altText.empty()) altText = pack->GetPBSMedicinalProduct();
    } else if (termType == "MPUU") {
      altText = pack->DescriptionWithoutStrengthForm();
      if (altText.empty()) altText = pack->IngredientDescriptionWithoutStrengthForm();
    }
  }
  return TRef<IHL7CE>(MakeRef<TDefaultCE>(pack->SourcePrimaryKey(), text, DrugSourceNameOf(pack),
                                          termType, altText, ""));
}

// Does nothing when either argument is null. The identifier comes back as a "PK" mapping and the
// name of the coding system is turned back into a drug source ID.
void FillPackFromGiveCode(const TRef<IHL7CE>& giveCode, const TRef<TRxPack>& pack) {
  if (!giveCode || !pack) return;
  pack->GetMappings()->Add(TRef<IRxCodeMappingItem>(
      MakeRef<TRxCodeMappingItem>(0, 0, "PK", "", giveCode->GetIdentifier())));
  pack->SetDescription(giveCode->GetText());
  pack->SetDrugSourceID(DrugSourceIDFromName(giveCode->GetNameOfCodingSystem()));
  pack->SetTermType(giveCode->GetAlternateIdentifier());
  // Reads the term type set just above, so the order of the two lines matters. The alternate text
  // of an MPUU element is not carried back to the pack.
  if (pack->GetTermType() == "TPUU") pack->SetPBSMedicinalProduct(giveCode->GetAlternateText());
}

namespace {

constexpr const char* kPackLookupURL = "prescribable/lookup/pack";
constexpr const char* kPackExistURL = "prescribable/lookup/pack/exist";

// Makes a new call each time, so parameters set for one request do not carry over into the next.
TRef<IClientREST> NewPackCall(const char* url) {
  TRef<IClientREST> call = MakeRef<TClientPrescribableRESTViaHL7>();
  call->SetURL(url);
  return call;
}

}  // namespace

// A response other than 200 raises, so that a failed call is not mistaken for a missing pack. With
// 200, a response that does not parse as a boolean counts as false.
bool PackExists(const std::string& pk, std::int32_t drugSource) {
  TRef<IClientREST> call = NewPackCall(kPackExistURL);
  call->SetParameters("PK", pk);
  call->SetParameters("DrugSource", std::to_string(drugSource));
  call->Execute();
  if (call->GetResponseNo() != 200) {
    throw Exception("Server returned " + std::to_string(call->GetResponseNo()) +
                    " on REST call \"" + call->GetURL() + "\". " + pk);
  }
  bool exists = false;
  return TryStrToBool(call->GetResponse(), exists) && exists;
}

// Raises on a response other than 200, whatever the number, with the same message. Use
// TryLookupPack where a missing pack is an expected outcome.
TRef<TRxPack> LookupPack(const std::string& pk) {
  TRef<IClientREST> call = NewPackCall(kPackLookupURL);
  call->SetParameters("PK", pk);
  call->Execute();
  if (call->GetResponseNo() != 200) {
    throw EQDException("Pack (PK: " + pk + ") is not found in this MIMS version.");
  }
  return TRxPack::FromJSON(call->GetResponse());
}

// The pack is cleared first, so an old value never survives a failed lookup. False covers both a
// response other than 200 and JSON that yields no pack; an exception from the call itself still
// reaches the caller.
bool TryLookupPack(const std::string& pk, const std::string& drugSource, TRef<TRxPack>& pack) {
  pack = nullptr;
  TRef<IClientREST> call = NewPackCall(kPackLookupURL);
  call->SetParameters("PK", pk);
  call->SetParameters("DrugSource", drugSource);
  call->Execute();
  if (call->GetResponseNo() != 200) return false;
  pack = TRxPack::FromJSON(call->GetResponse());
  return static_cast<bool>(pack);
}

// Sets stf only together with returning true. A staff record that is found but has no prescriber
// number counts as a failure, and each of the two failures logs its own message if there is a log.
bool FindPrescriberSTF(const std::string& upin, const TRef<IHL7XCNList>& /*otherProviders*/,
                       TRef<ISTF>& stf) {
  stf = nullptr;
  const TRef<ISTF> found = Supports<ISTF>(HL7STFCache()->STFFromProviderNo(upin, "UPIN", true, true));
  if (found) {
    if (!found->GetStaff_ID_Code_List()->GetSpecificItem(TCXType::cxPrescriber)->GetIDNumber().empty()) {
      stf = found;
      return true;
    }
    if (TRef<IebLog> log = FrameworkLog()) {
      const TRef<IHL7XPN> name = found->GetStaff_Name();
      log->SendString(4,
                      "STF located for UPIN \"" + upin +
                          "\" did not contain prescriber no - Given Name: " + name->GetGivenName() +
                          " Family Name: " + name->GetFamilyName() + "\"",
                      "");
    }
    return false;
  }
  if (TRef<IebLog> log = FrameworkLog())
    log->SendString(4, "Unable to locate STF for UPIN \"" + upin + "\"", "");
  return false;
}

// An Exception from the call is logged, if there is a log, and turned into false. The caller must
// check the result, or a note that was not appended goes unnoticed.
bool AppendPrescriptionNotes(const std::string& key, const std::string& note) {
  try {
    StoredProcedureClient()->Execute(THL7MessageType::mtORU_W, "DEFAULT", "Z13",
                                     "APPEND_PRESCRIPTION_NOTE", note,
                                     {TStoredProcedureParam::Text("key", key)});
    return true;
  } catch (const Exception& e) {
    if (TRef<IebLog> log = FrameworkLog()) {
      log->SendException(e, "UMedicationUtils.AppendPrescriptionNotes", {}, true);
    }
    return false;
  }
}

// A type not listed here answers false, so a new authority type that carries approval numbers has
// to be added by hand.
bool AuthorityCarriesApprovalNumbers(TAuthorityType type) {
  switch (type) {
    case TAuthorityType::authTelephone:
    case TAuthorityType::authIncreaseMaximumQuantity:
    case TAuthorityType::authIncreaseNumberRepeats:
    case TAuthorityType::authSec100:
    case TAuthorityType::authRPBSUnlistedforRepat:
      return true;
    default:
      return false;
  }
}

}  // namespace halyard
