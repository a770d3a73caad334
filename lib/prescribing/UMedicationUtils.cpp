#include "prescribing/UMedicationUtils.h"

#include "core/StrCase.h"
#include "core/ebException.h"

namespace halyard {

namespace {

// The ordinal of the first text equal to `text` without regard to case; -1 when none is.
template <std::size_t N>
int IndexOfText(const char* const (&texts)[N], std::string_view text) {
  for (std::size_t i = 0; i < N; ++i) {
    if (texts[i] != nullptr && SameText(texts[i], text)) return static_cast<int>(i);
  }
  return -1;
}

template <std::size_t N>
std::string TextAt(const char* const (&texts)[N], std::int64_t ordinal) {
  if (ordinal < 0 || ordinal >= static_cast<std::int64_t>(N) || texts[ordinal] == nullptr) {
    return "";
  }
  return texts[ordinal];
}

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

TPrescriberType StrToPrescriberType(std::string_view text) {
  const int index = IndexOfText(kPrescriberTypeTexts, text);
  if (index < 0) RaiseUnknown("prescriber type", text);
  return static_cast<TPrescriberType>(index);
}

std::string PrescriptionTypeToStr(std::int32_t ordinal) {
  return TextAt(kPrescriptionTypeTexts, ordinal);
}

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
  return "Approval Number";
}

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

}  // namespace halyard
