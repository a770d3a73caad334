// The medication list frame and one medication item as the EHR edit form's medications page
// sees them (history_ui's seams), installed by RegisterMedicationUI.
#pragma once

#include <QPointer>

#include "core/ebInterface.h"
#include "history_ui/editor/EHRMedicationsIntf.h"
#include "medication_ui/fraMedicationList.h"

namespace halyard {

class IQDMedicationItem;

// One medication item seen through the page's item seam.
class TEHRMedicationItem : public TebInterfacedObject, public virtual IEHRMedicationItem {
 public:
  explicit TEHRMedicationItem(TRef<IQDMedicationItem> item);
  // Null for null; the item behind `item` when it is one of these, else null.
  static TRef<IEHRMedicationItem> Wrap(const TRef<IQDMedicationItem>& item);
  static TRef<IQDMedicationItem> Unwrap(const TRef<IEHRMedicationItem>& item);
  const TRef<IQDMedicationItem>& Item() const { return FItem; }

  std::string Text() override;
  TDateTime StartDate() override;
  bool IsOutdatedMedication() override;
  bool IsElectronic() override;
  bool HasPrescriptionData() override;
  std::string PrescriptionKey() override;
  std::string DrugID() override;
  std::int32_t DrugSourceID() override;
  std::string Name() override;
  std::string Instructions() override;
  std::string Indication() override;
  void AppendPrescriptionNote(const std::string& note) override;

 private:
  TRef<IQDMedicationItem> FItem;
};

// The list frame seen through the page's list seam; the frame itself belongs to its Qt parent.
class TEHRMedicationListFrame : public TebInterfacedObject, public virtual IEHRMedicationListFrame {
 public:
  explicit TEHRMedicationListFrame(TfrMedicationList* frame);
  TfrMedicationList* Frame() const { return FFrame.data(); }

  QWidget* Widget() override;
  void SetPastMedications(bool value) override;
  void SetCallbacks(const TEHRMedicationListCallbacks& callbacks) override;
  void SetPID(const TRef<IPID>& pid) override;
  void AddItem() override;
  void AddPanel(const TRef<IEHRMedicationItem>& item, const std::string& barcode) override;
  void AddReferralPanel(const TRef<IMESSAGE_REF>& referral) override;
  void AddMedicationToPanel(const TRef<IEHRMedicationItem>& item) override;
  void BeginUpdate() override;
  void EndUpdate() override;
  void SetSortType(int sortType) override;
  void DoSort() override;
  int Count() override;
  TRef<IEHRMedicationItem> MedicationItem(int row) override;
  std::string ERXBarcode(int row) override;
  void SetEndDate(int row, const std::string& hl7Date) override;
  void DeletePanel(int row) override;
  int ExistingFrameWithSameMedication(const TRef<IEHRMedicationItem>& item) override;
  int ExistingFrameWithSimilarMedication(const TRef<IEHRMedicationItem>& item) override;
  TRef<IInterface> DrugList() override;
  TRef<IInterface> ValidDrugs() override;
  void GetExcludedDrugs(TStringList& list) override;
  void WriteToMedicationList(const TRef<IQDMedications>& medications) override;
  void WriteHeldMedications(const TRef<IQDMedications>& written,
                            const TRef<IQDMedications>& notWritten) override;
  bool IsValidated(std::vector<std::string>& errors) override;
  std::vector<std::string> UnchosenIndications() override;
  void PopulateSeverityList() override;
  void EnsureFocus() override;
  void HideInteractionsPopUp() override;
  void EnableInteractionsTimer() override;
  void UserChanged() override;

 private:
  bool HasRow(int row) const;
  QPointer<TfrMedicationList> FFrame;
};

// Puts the list frame behind SetEHRMedicationListFrameFactory.
void InstallEHRMedicationSeams();

}  // namespace halyard
