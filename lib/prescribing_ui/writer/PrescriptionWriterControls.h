// The prescription writer's controls as plain state, so that its presenter runs without widgets.
//
// A `TWriterControl` behaves like the desktop control it stands for: code that sets an edit's
// text or a check box's state runs the control's change handler (as the desktop controls do),
// while selecting a list entry by code does not. Every change is reported to the view through
// `TWriterControls::OnStateChanged`, which the window uses to update the real widget (with its
// own signals blocked); the window reports the user's input back through the same setters.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/DateUtils.h"

namespace halyard {

class TWriterControls;

// What changed on a control, for the view.
enum class TWriterAspect : std::uint8_t {
  Text,
  Checked,
  Enabled,
  Visible,
  ReadOnly,
  Items,
  ItemIndex,
  Date,
  Caption,
  Hint,
  Font,
  Width,
  Rows,
  Focus
};

class TWriterControl {
 public:
  TWriterControl(TWriterControls& owner, const char* name);
  TWriterControl(const TWriterControl&) = delete;
  TWriterControl& operator=(const TWriterControl&) = delete;

  const std::string& Name() const { return FName; }

  // Edits, memos, combos' edit text, HTML viewers (the page) and labels. Runs OnChange when the
  // text differs.
  const std::string& Text() const { return FText; }
  void SetText(const std::string& value);
  // Check boxes, radio buttons and grouped speed buttons ("down"). Runs OnClick when the state
  // differs; checking a radio button of a group clears the others of the group (no OnClick).
  bool Checked() const { return FChecked; }
  void SetChecked(bool value);
  // Date edits. Runs OnChange when the date differs.
  TDateTime Date() const { return FDate; }
  void SetDate(TDateTime value);

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);

  // List entries (combos, list boxes, page controls' pages) and, where the entries stand for
  // coded values, their codes in the same order.
  const std::vector<std::string>& Items() const { return FItems; }
  const std::vector<std::string>& Codes() const { return FCodes; }
  void SetItems(std::vector<std::string> items, std::vector<std::string> codes = {});
  // -1 for no selection; a drop-down list's text follows its entry. Runs no handler.
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int value);
  // The selected entry's text, "" without one.
  std::string SelectedItem() const;
  // The selected entry's code, "" without one.
  std::string SelectedCode() const;
  // Selects the first entry equal to `text` (exact); -1 when none.
  int SelectItem(const std::string& text);
  // Selects the first entry whose code equals `code` (exact); -1 when none.
  int SelectCode(const std::string& code);

  // Grids: the data rows (no header row); the selected row is ItemIndex.
  const std::vector<std::vector<std::string>>& Rows() const { return FRows; }
  void SetRows(std::vector<std::vector<std::string>> rows);

  // Captions of buttons, group boxes, actions and labels.
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& value);
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& value);
  bool Bold() const { return FBold; }
  void SetBold(bool value);
  // A button's width in pixels; 0 for the layout's own.
  int Width() const { return FWidth; }
  void SetWidth(int value);
  // Asks the view to give the control the focus.
  void SetFocus();

  // Handlers, bound by the presenter.
  std::function<void()> OnChange;
  std::function<void()> OnClick;
  std::function<void()> OnKeyUp;
  std::function<void(int key)> OnKeyDown;
  // Runs OnClick (a button or an action pressed, a link followed).
  void Click();
  // The window reports a key released or pressed in the control.
  void KeyUp();
  void KeyDown(int key);

  // Radio buttons and speed buttons of one group share a number other than 0.
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int value) { FGroupIndex = value; }
  // Radio buttons' tag (the script type's ordinal).
  int Tag() const { return FTag; }
  void SetTag(int value) { FTag = value; }

 private:
  void Changed(TWriterAspect aspect);

  TWriterControls& FOwner;
  std::string FName;
  std::string FText;
  bool FChecked = false;
  TDateTime FDate = 0;
  bool FEnabled = true;
  bool FVisible = true;
  bool FReadOnly = false;
  std::vector<std::string> FItems;
  std::vector<std::string> FCodes;
  int FItemIndex = -1;
  std::vector<std::vector<std::string>> FRows;
  std::string FCaption;
  std::string FHint;
  bool FBold = false;
  int FWidth = 0;
  int FGroupIndex = 0;
  int FTag = 0;
};

// Every control and action of the writer the presenter reads or sets, named as the window's.
class TWriterControls {
 public:
  TWriterControls();
  TWriterControls(const TWriterControls&) = delete;
  TWriterControls& operator=(const TWriterControls&) = delete;

  // Reported after every change of a control's state.
  std::function<void(TWriterControl& control, TWriterAspect aspect)> OnStateChanged;

  // All controls, in declaration order.
  const std::vector<TWriterControl*>& All() const { return FAll; }
  // The control of that name; null when none.
  TWriterControl* Find(const std::string& name) const;

  // Clears the other members of `control`'s group.
  void ClearGroup(TWriterControl& control);

 private:
  friend class TWriterControl;
  std::vector<TWriterControl*> FAll;

 public:
  // ---- The window
  TWriterControl Form{*this, "frmPrescriptionWriter"};  // Caption: the window's title
  // ---- Medication
  TWriterControl gbMedication{*this, "gbMedication"};
  TWriterControl frMedicationLookup{*this, "frMedicationLookup"};
  TWriterControl lblPrescribingInfo{*this, "lblPrescribingInfo"};
  // ---- Interactions
  TWriterControl InteractionsDisplay{*this, "InteractionsDisplay"};
  TWriterControl cbSeverity{*this, "cbSeverity"};  // the display's severity combo
  TWriterControl pnlInteractions{*this, "pnlInteractions"};
  // ---- Item fields
  TWriterControl pnlMain{*this, "pnlMain"};
  TWriterControl pnlMedication{*this, "pnlMedication"};
  TWriterControl memoInstructions{*this, "memoInstructions"};
  TWriterControl edtIndicationCustom{*this, "edtIndicationCustom"};
  TWriterControl rbbSnomedSearch{*this, "rbbSnomedSearch"};
  TWriterControl edtFrequency{*this, "edtFrequency"};
  TWriterControl edtDose{*this, "edtDose"};
  TWriterControl edtRoute{*this, "edtRoute"};
  TWriterControl dtStartDate{*this, "dtStartDate"};
  TWriterControl dtEndDate{*this, "dtEndDate"};
  TWriterControl lblEndDate{*this, "lblEndDate"};
  TWriterControl edtRepeats{*this, "edtRepeats"};
  TWriterControl edtQuantity{*this, "edtQuantity"};
  TWriterControl edtRepeatsInterval{*this, "edtRepeatsInterval"};
  TWriterControl memoAnnotation{*this, "memoAnnotation"};
  TWriterControl edtTreatmentType{*this, "edtTreatmentType"};
  TWriterControl edtPharmacyName{*this, "edtPharmacyName"};
  // ---- Script type
  TWriterControl rbPBS{*this, "rbPBS"};
  TWriterControl rbPrivate{*this, "rbPrivate"};
  TWriterControl rbRPBS{*this, "rbRPBS"};
  // ---- Script options
  TWriterControl cbBrandSubstitutionNotPermitted{*this, "cbBrandSubstitutionNotPermitted"};
  TWriterControl cbPrintBrandName{*this, "cbPrintBrandName"};
  TWriterControl cbOnGoing{*this, "cbOnGoing"};
  TWriterControl cbRegulation24{*this, "cbRegulation24"};
  TWriterControl cbCTG{*this, "cbCTG"};
  TWriterControl cbEmergencySupply{*this, "cbEmergencySupply"};
  TWriterControl cbUnusualDosage{*this, "cbUnusualDosage"};
  TWriterControl cbExcludeASL{*this, "cbExcludeASL"};
  TWriterControl cbSendToPharmacy{*this, "cbSendToPharmacy"};
  TWriterControl edtSendToPharmacy{*this, "edtSendToPharmacy"};
  // ---- Authority
  TWriterControl pnlAuthority{*this, "pnlAuthority"};
  TWriterControl pcAuthority{*this, "pcAuthority"};  // ItemIndex: the page shown (TWriterPage)
  TWriterControl pcAuthorityInner{*this, "pcAuthorityInner"};  // the two inner pages
  TWriterControl webAuthority{*this, "webAuthority"};
  TWriterControl RzURLLabel1{*this, "RzURLLabel1"};  // "Copy selection to Patient's ..."
  TWriterControl mmoClinicalJustification{*this, "mmoClinicalJustification"};
  TWriterControl pnlAuthorityNumber{*this, "pnlAuthorityNumber"};
  TWriterControl edtAuthorityNumber{*this, "edtAuthorityNumber"};
  TWriterControl lblAuthorityScriptNumber{*this, "lblAuthorityScriptNumber"};
  TWriterControl grdStreamlinedAuthority{*this, "grdStreamlinedAuthority"};
  TWriterControl webIndications{*this, "webIndications"};
  TWriterControl webSection100{*this, "webSection100"};
  TWriterControl pnlReceivedAuthority{*this, "pnlReceivedAuthority"};
  TWriterControl chkReceivedAuthorityPreviously{*this, "chkReceivedAuthorityPreviously"};
  TWriterControl pnlARN{*this, "pnlARN"};
  TWriterControl lblARN{*this, "lblARN"};
  TWriterControl edtARN{*this, "edtARN"};
  // ---- Information
  TWriterControl gbInformation{*this, "gbInformation"};
  TWriterControl htmlInformation{*this, "htmlInformation"};
  TWriterControl sbImages{*this, "sbImages"};
  TWriterControl RzPanel2{*this, "RzPanel2"};
  // ---- E-prescribing warning
  TWriterControl pnlEPrescribing{*this, "pnlEPrescribing"};
  TWriterControl lblEPrescribing2{*this, "lblEPrescribing2"};
  // ---- Patient banner
  TWriterControl lblPatientName{*this, "lblPatientName"};
  TWriterControl lblPatientDOBData{*this, "lblPatientDOBData"};
  TWriterControl lblPatientAddressData{*this, "lblPatientAddressData"};
  TWriterControl pnlPatientMedicare{*this, "pnlPatientMedicare"};
  TWriterControl lblPatientMedicareData{*this, "lblPatientMedicareData"};
  // ---- Right pane
  TWriterControl htmlAbbreviatedData{*this, "htmlAbbreviatedData"};
  TWriterControl pnlPrescriber{*this, "pnlPrescriber"};
  TWriterControl cbPrescribers{*this, "cbPrescribers"};
  TWriterControl btnPrescriberEdit{*this, "btnPrescriberEdit"};
  TWriterControl cbDoNotUploadPrescriptionToMyHealthRecord{
      *this, "cbDoNotUploadPrescriptionToMyHealthRecord"};
  TWriterControl edtHospital{*this, "edtHospital"};
  TWriterControl rbbHospital{*this, "rbbHospital"};
  // ---- Bottom strip
  TWriterControl btnPrintPreview{*this, "btnPrintPreview"};  // the OK slot
  TWriterControl btnSaveAndPrint{*this, "btnSaveAndPrint"};  // the Cancel slot
  TWriterControl btnCancel{*this, "btnCancel"};              // the Help slot
  TWriterControl imgStatusEPrescribing{*this, "imgStatusEPrescribing"};
  TWriterControl lblStatusEPrescribing{*this, "lblStatusEPrescribing"};
  TWriterControl btnERXToken{*this, "btnERXToken"};
  TWriterControl pnlMIMSLogo{*this, "pnlMIMSLogo"};
  TWriterControl imgMIMS{*this, "imgMIMS"};
  TWriterControl lblMIMS{*this, "lblMIMS"};
  TWriterControl pnlPrescribingType{*this, "pnlPrescribingType"};
  TWriterControl sbElectronic{*this, "sbElectronic"};
  TWriterControl sbPaper{*this, "sbPaper"};
  // ---- Actions
  TWriterControl actProductInformation{*this, "actProductInformation"};
  TWriterControl actCMI{*this, "actCMI"};
  TWriterControl actCancel{*this, "actCancel"};
  TWriterControl actSaveAndPrint{*this, "actSaveAndPrint"};
  TWriterControl actPrintPreview{*this, "actPrintPreview"};
  TWriterControl actPrescriberEdit{*this, "actPrescriberEdit"};
  TWriterControl actAddItem{*this, "actAddItem"};
  TWriterControl actPrescriptionSelectionElectronic{*this, "actPrescriptionSelectionElectronic"};
  TWriterControl actPrescriptionSelectionPaper{*this, "actPrescriptionSelectionPaper"};
  TWriterControl actEPrescribingTokenCommunication{*this, "actEPrescribingTokenCommunication"};
};

// The pages of `pcAuthority`, in page order.
enum class TWriterPage : int {
  tabAuthority = 0,
  tabStreamlinedAuthority = 1,
  tabRestrictedAuthority = 2,
  tabHandwrittenAuthority = 3,
  tabSection100Authority = 4
};

}  // namespace halyard
