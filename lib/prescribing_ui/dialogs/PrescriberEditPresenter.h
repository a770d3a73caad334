// What the prescriber edit form does besides drawing: the nine fields of the printed prescriber,
// which of them are marked as missing, where the focus starts, the checks of OK and the write
// back into the record.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/ebInterface.h"
#include "prescribing/ebPrescriberIntf.h"

namespace halyard {

inline constexpr const char* kPrescriberEditCaption = "Edit Prescriber Details";
inline constexpr const char* kPrescriberEditSubtitle =
    "Change how the prescriber's details will appear on the printed script.";
inline constexpr const char* kPrescriberInvalidState = "The prescriber requires a valid state.";
inline constexpr const char* kPrescriberInvalidPostcode =
    "The prescriber requires a valid postcode.";

// The fields in tab and checking order.
enum class TPrescriberField {
  GivenName,
  FamilyName,
  Degree,
  PrescriberNumber,
  PhoneNumber,
  Address,
  Suburb,
  State,
  Postcode
};
inline constexpr int kPrescriberFieldCount = 9;

struct TPrescriberFieldInfo {
  const char* Label;
  const char* ControlName;
  const char* Required;  // the warning when the field is empty
};

const TPrescriberFieldInfo& PrescriberFieldInfo(TPrescriberField field);
// The state list of the drop-down, the empty entry last.
const std::vector<std::string>& PrescriberStates();

class TPrescriberEditPresenter {
 public:
  // Fills the fields from the record; OK stays disabled.
  void Load(const TRef<IPrescriber>& prescriber);
  // The list entry the record's state selects (compared without regard to case), or -1 when
  // the state is not in the list and the drop-down shows it as it is.
  static int StateIndex(const std::string& state);

  const std::string& Text(TPrescriberField field) const;
  // A change by the user enables OK; changes while loading do not.
  void FieldChanged(TPrescriberField field, const std::string& text);
  bool OKEnabled() const { return FOKEnabled; }
  bool Loading() const { return FLoading; }
  // Marked: empty once trimmed.
  bool Missing(TPrescriberField field) const;
  // The first field whose text is empty (not trimmed), or the given name.
  TPrescriberField FirstFocus() const;

  // The warnings of OK in order, none when everything is in order.
  std::vector<std::string> Warnings() const;
  // Writes the nine texts, untrimmed, into the record.
  void Save() const;

 private:
  TRef<IPrescriber> FPrescriber;
  std::array<std::string, kPrescriberFieldCount> FTexts;
  bool FLoading = false;
  bool FOKEnabled = false;
};

}  // namespace halyard
