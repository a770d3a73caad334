// The dialog that creates or edits an extemporaneous preparation or custom pack: name, dose,
// units and form, written into the pack as its description, strength and form.
#pragma once

#include <QDialog>
#include <string>

#include "core/ebInterface.h"

class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace halyard {

class TRxPack;
class THL7LookupComboBox;

inline constexpr const char* kCustomPackCaption = "Extemporaneous preparations/Custom Packs";
inline constexpr const char* kCustomFormTablets = "Tablets";
inline constexpr const char* kCustomFormCapsules = "Capsules";
inline constexpr const char* kCustomFormOther = "Other Custom forms";
inline constexpr const char* kCustomDrugPBSCode = "CUSTOM-DRUG";
inline constexpr std::int32_t kDoseFormTable = 500;

// What the dialog does besides drawing: its texts, the OK rule, the form's code label and the
// writing of the pack.
class TMedicationCustomPackPresenter {
 public:
  std::string Medication;
  std::string Dose;
  std::string Units;
  // The form combo's text and the code it gives for it.
  std::string FormText;
  std::string FormCode;
  std::string OtherForms;

  // Medication, dose, units and form chosen.
  bool OKEnabled() const;
  // The "Form PBSCode" label: empty without a form, "CUSTOM-DRUG" for the three fixed entries.
  std::string FormPBSCodeLabel() const;
  // The free form edit shows for "Other Custom forms" only.
  bool OtherFormsVisible() const;
  // Takes the pack's name without strength and form, its dose and units (not its form).
  void LoadFrom(TRxPack& pack);
  // Description "name strength form", the amount, units, form and form code.
  void WriteTo(TRxPack& pack) const;
};

class TfrmMedicationCustomPack : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmMedicationCustomPack(QWidget* parent = nullptr);
  ~TfrmMedicationCustomPack() override;

  // A new pack named `medicationName`; true with it on OK.
  static bool Show(const std::string& medicationName, TRef<TRxPack>& outPack);
  // Edits `inPack` itself; true with it on OK.
  static bool Show(const TRef<TRxPack>& inPack, TRef<TRxPack>& outPack);

  void SetInPack(const TRef<TRxPack>& value);
  const TRef<TRxPack>& OutPack() const { return FOutPack; }
  TMedicationCustomPackPresenter& Presenter() { return FPresenter; }

 private:
  void FormCreate();
  void ReadControls();
  void edtFormChange();
  void actOKUpdate();
  void actOKExecute();

  TMedicationCustomPackPresenter FPresenter;
  TRef<TRxPack> FInPack;
  TRef<TRxPack> FOutPack;
  QLineEdit* edtMedication = nullptr;
  QLineEdit* edtStrength_ActiveAmount = nullptr;
  QLineEdit* edtStrength_ActiveUnits = nullptr;
  THL7LookupComboBox* edtForm = nullptr;
  QLineEdit* edtOtherForms = nullptr;
  QLabel* lblFormPBSCode = nullptr;
  QDialogButtonBox* FButtons = nullptr;
};

}  // namespace halyard
