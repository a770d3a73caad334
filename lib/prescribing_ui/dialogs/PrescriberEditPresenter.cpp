// The prescriber edit form's fields, marks, checks and write-back.
#include "prescribing_ui/dialogs/PrescriberEditPresenter.h"

#include <algorithm>

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "prescribing/ebPrescriberIntf.h"

namespace halyard {

namespace {

constexpr std::array<TPrescriberFieldInfo, kPrescriberFieldCount> kPrescriberFieldTable = {{
    {"First Name:", "edtGivenName", "The prescriber requires a given name."},
    {"Surname:", "edtFamilyName", "The prescriber requires a family name."},
    {"Degree:", "edtDegree", "The prescriber requires a degree."},
    {"Prescriber No.:", "edtPrescriberNumber", "The prescriber requires a prescriber number."},
    {"Phone No.:", "edtPhoneNumber", "The prescriber requires a phone number."},
    {"Address:", "edtAddress", "The prescriber requires an address."},
    {"City:", "edtSuburb", "The prescriber requires a suburb."},
    {"State:", "cbState", "The prescriber requires a state."},
    {"Postcode:", "edtPostcode", "The prescriber requires a postcode."},
}};

constexpr std::size_t PrescriberSlot(TPrescriberField field) {
  return static_cast<std::size_t>(field);
}

}  // namespace

const TPrescriberFieldInfo& PrescriberFieldInfo(TPrescriberField field) {
  return kPrescriberFieldTable[PrescriberSlot(field)];
}

const std::vector<std::string>& PrescriberStates() {
  static const std::vector<std::string> states = {"ACT", "NSW", "NT",  "QLD", "SA",
                                                  "TAS", "VIC", "WA",  ""};
  return states;
}

void TPrescriberEditPresenter::Load(const TRef<IPrescriber>& prescriber) {
  FPrescriber = prescriber;
  FLoading = true;
  // Reset however the reading ends.
  struct TLoadingGuard {
    bool& Flag;
    ~TLoadingGuard() { Flag = false; }
  } guard{FLoading};
  FTexts.fill({});
  if (!prescriber) return;
  FTexts[PrescriberSlot(TPrescriberField::GivenName)] = prescriber->GetGivenName();
  FTexts[PrescriberSlot(TPrescriberField::FamilyName)] = prescriber->GetFamilyName();
  FTexts[PrescriberSlot(TPrescriberField::Degree)] = prescriber->GetDegree();
  FTexts[PrescriberSlot(TPrescriberField::PrescriberNumber)] = prescriber->GetPrescriberNumber();
  FTexts[PrescriberSlot(TPrescriberField::PhoneNumber)] = prescriber->GetPhoneNumber();
  FTexts[PrescriberSlot(TPrescriberField::Address)] = prescriber->GetAddress();
  FTexts[PrescriberSlot(TPrescriberField::Suburb)] = prescriber->GetSuburb();
  const std::string state = prescriber->GetState();
  const int index = StateIndex(state);
  FTexts[PrescriberSlot(TPrescriberField::State)] =
      index >= 0 ? PrescriberStates()[static_cast<std::size_t>(index)] : state;
  FTexts[PrescriberSlot(TPrescriberField::Postcode)] = prescriber->GetPostcode();
}

int TPrescriberEditPresenter::StateIndex(const std::string& state) {
  const std::vector<std::string>& states = PrescriberStates();
  for (std::size_t index = 0; index < states.size(); ++index)
    if (SameText(states[index], state)) return static_cast<int>(index);
  return -1;
}

const std::string& TPrescriberEditPresenter::Text(TPrescriberField field) const {
  return FTexts[PrescriberSlot(field)];
}

void TPrescriberEditPresenter::FieldChanged(TPrescriberField field, const std::string& text) {
  FTexts[PrescriberSlot(field)] = text;
  if (!FLoading) FOKEnabled = true;
}

bool TPrescriberEditPresenter::Missing(TPrescriberField field) const {
  return Trim(Text(field)).empty();
}

TPrescriberField TPrescriberEditPresenter::FirstFocus() const {
  for (std::size_t index = 0; index < FTexts.size(); ++index)
    if (FTexts[index].empty()) return static_cast<TPrescriberField>(index);
  return TPrescriberField::GivenName;
}

std::vector<std::string> TPrescriberEditPresenter::Warnings() const {
  std::vector<std::string> warnings;
  for (std::size_t index = 0; index < FTexts.size(); ++index)
    if (Trim(FTexts[index]).empty()) warnings.emplace_back(kPrescriberFieldTable[index].Required);
  const std::string& state = Text(TPrescriberField::State);
  if (!state.empty()) {
    const std::vector<std::string>& states = PrescriberStates();
    if (std::find(states.begin(), states.end(), UpperCase(state)) == states.end())
      warnings.emplace_back(kPrescriberInvalidState);
  }
  const std::string& postcode = Text(TPrescriberField::Postcode);
  int number = 0;
  if (!postcode.empty() && (postcode.size() != 4 || !TryStrToInt(postcode, number)))
    warnings.emplace_back(kPrescriberInvalidPostcode);
  return warnings;
}

void TPrescriberEditPresenter::Save() const {
  if (!FPrescriber) return;
  FPrescriber->SetGivenName(Text(TPrescriberField::GivenName));
  FPrescriber->SetFamilyName(Text(TPrescriberField::FamilyName));
  FPrescriber->SetDegree(Text(TPrescriberField::Degree));
  FPrescriber->SetPrescriberNumber(Text(TPrescriberField::PrescriberNumber));
  FPrescriber->SetPhoneNumber(Text(TPrescriberField::PhoneNumber));
  FPrescriber->SetAddress(Text(TPrescriberField::Address));
  FPrescriber->SetSuburb(Text(TPrescriberField::Suburb));
  FPrescriber->SetState(Text(TPrescriberField::State));
  FPrescriber->SetPostcode(Text(TPrescriberField::Postcode));
}

}  // namespace halyard
