// The HD edit frame: namespace ID, universal ID type and universal ID of one hierarchic
// designator, with a look-up of the namespace, a new GUID, this installation's own assigning
// authority and facility, and the checks of the three values.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "core/ebInterface.h"

class QAction;
class QLineEdit;
class QMenu;

namespace halyard {

class IHL7HD;
class TebErrorHandler;
class THL7HDLookup;
class THL7LookupComboBox;
class TRzErrorHandler;

inline constexpr const char* kHDNamespaceOutsideASCII =
    "Namespace ID contains characters outside the allowed ASCII displayable set";
inline constexpr const char* kHDUniversalIDOutsideASCII =
    "Universal ID contains characters outside the allowed ASCII displayable set";
inline constexpr const char* kHDNamespaceUsuallyAssigned =
    "Namespace ID is usually assigned a value";
inline constexpr const char* kHDUniversalIDPair =
    "Both Universal ID and ID Type must be defined or blank";
inline constexpr const char* kHDWriteToNil = "Passed nil HD into TFrHDEdit.WriteToHD";
// The HL7 table of universal ID types.
inline constexpr int kUniversalIDTypeTable = 301;

class TFrHDEdit : public QWidget {
  Q_OBJECT
 public:
  explicit TFrHDEdit(QWidget* parent = nullptr);
  ~TFrHDEdit() override;

  // Null empties both edits and leaves the type without selection.
  void ReadFromHD(const TRef<IHL7HD>& hd);
  // A null HD is an assertion failure.
  void WriteToHD(const TRef<IHL7HD>& hd);
  void Clear();
  void AddValidationEntries(TebErrorHandler& errorHandler);
  // Clears the frame's handler, adds the entries and raises a silent abort when the user may
  // not (or does not) proceed.
  void Validate();
  // The values as HD text.
  std::string AsText();

  bool AllowButtons() const { return FAllowButtons; }
  void SetAllowButtons(bool value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  bool ShowMyAssigningAuthority() const { return FShowMyAssigningAuthority; }
  void SetShowMyAssigningAuthority(bool value);
  bool ShowMyAssigningFacility() const { return FShowMyAssigningFacility; }
  void SetShowMyAssigningFacility(bool value);
  bool EnableControls() const { return fEnableCtrls; }
  void SetEnableControls(bool value);
  void SetOnChange(std::function<void(TFrHDEdit* sender)> event) { FOnChange = std::move(event); }

  QLineEdit* edNamespaceID = nullptr;
  THL7LookupComboBox* cbxUniversalIDType = nullptr;
  QLineEdit* edUniversalID = nullptr;
  QAction* actLookupHD = nullptr;
  QAction* actNewGUID = nullptr;
  QAction* actMyAssigningAuthority = nullptr;
  QAction* actMyAssigningFacility = nullptr;
  TRzErrorHandler* ErrorHandler = nullptr;
  THL7HDLookup& HDLookup() { return *FHDLookup; }

 signals:
  void Changed();

 protected:
  // Called on a change in any of the three controls; fires OnChange.
  virtual void DoChange();

 private:
  void LookupHD();
  void NewGUID();
  void ShowOwnHD(bool authority);
  // The type code shown, or the one read that the table does not list.
  std::string TypeCode();

  // A type the table does not list would be lost on the way back: it is kept (and shown as the
  // combo's placeholder) until another type is chosen.
  std::string FUnlistedType;
  bool FAllowButtons = false;
  bool FReadOnly = false;
  bool FShowMyAssigningAuthority = true;
  bool FShowMyAssigningFacility = true;
  bool fEnableCtrls = true;
  THL7HDLookup* FHDLookup = nullptr;
  QMenu* FPopupMenu = nullptr;
  std::function<void(TFrHDEdit* sender)> FOnChange;
};

}  // namespace halyard
