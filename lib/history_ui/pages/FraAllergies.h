// One allergy of a patient as an entry row: type, allergen (from SNOMED CT or the drug
// database), severity, date and reactions, read from and written to one AL1 segment; and the
// control-grid row that hosts it.
#pragma once

#include <QFrame>

#include <functional>
#include <string>
#include <vector>

#include "controls_ui/HL7LookupComboBox.h"
#include "controls_ui/ebFramePanel.h"
#include "core/ebInterfaceBase.h"

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace halyard {

class TTypedTermGuard;

class IAL1;
class THL7DateEdit;
class TSnomedControl;

inline constexpr const char* kAllergiesPanelClass = "TebAllergiesPanel";
inline constexpr int kAllergyTypeTable = 127;
inline constexpr int kAllergySeverityTable = 128;

// The allergy-type drop-down of table 127. It always offers "DA" (the type rules and the
// drug-database entries are written with it, and the built-in table lacks it), and it keeps a
// type read from a message that the table does not list, so that the entry is not lost.
class TAllergyTypeComboBox : public THL7LookupComboBox {
 public:
  explicit TAllergyTypeComboBox(QWidget* parent = nullptr);
  // Adds the code (shown as itself) when the table lacks it, then selects it.
  void SetHL7CodeKept(const std::string& code);

 protected:
  void FilterList(TStringList& list) override;

 private:
  std::vector<std::string> FKeptCodes;
};

class TfrAllergies : public QFrame {
 public:
  static constexpr int kCollapsedHeight = 32;
  static constexpr int kExpandedHeight = 86;

  explicit TfrAllergies(QWidget* parent = nullptr);
  ~TfrAllergies() override;

  // Null without a type or without an allergen with an identifier; else a detached AL1.
  TRef<IAL1> GetAL1();
  // What the entry shows that Save would not keep, for OK to name: an allergen typed and not
  // chosen, or a drug database's kind of allergen chosen as the type of an allergen of another
  // kind (the allergen's kind is what is written). Empty when it keeps all it shows.
  std::string Problem();
  // The same read from the allergen as shown: no control changes.
  std::string ProblemAsShown() const;
  // The same AL1 read from the allergen as shown: no control changes.
  TRef<IAL1> AL1AsShown() const;
  void SetAL1(const TRef<IAL1>& value);
  bool Expanded() const { return FExpanded; }
  void SetExpanded(bool value);
  void ResizeDisplay(bool collapsed);
  // The type combo's change: points the allergen control at the hierarchy the type asks for.
  void AllergyTypeChanged();
  // The expand and collapse buttons.
  void ExpandClicked();
  void CollapseClicked();
  // A new allergen was chosen; the sender is the frame.
  std::function<void(TfrAllergies* sender)> OnAllergyChanged;
  // Told whenever the frame takes a new height (also while it is not shown yet).
  std::function<void()> OnHeightChanged;

  QLabel* lbType;
  TAllergyTypeComboBox* edAllergyType;
  QLabel* lbSnomed;
  TSnomedControl* edAllergyTo;
  QLabel* lbSeverity;
  THL7LookupComboBox* edSeverity;
  QLabel* lbDate;
  THL7DateEdit* eddate;
  QLabel* lbReaction;
  QPlainTextEdit* edReaction;
  QToolButton* imgCollapsed;
  QToolButton* imgExpanded;

 private:
  void FocusMoved(QWidget* from, QWidget* to);
  void ForceSubstance();
  TRef<IAL1> AL1Of(const TRef<IHL7CE>& allergen) const;
  std::string ProblemWith(const TRef<IHL7CE>& allergen) const;

  bool FExpanded = false;
  std::string FOldAllergyCode;
  TTypedTermGuard* FTypedAllergen = nullptr;
  QMetaObject::Connection FFocusConnection;
};

// The control-grid row of one allergy, registered as "TebAllergiesPanel".
class TebAllergiesPanel : public TebFramePanel {
 public:
  explicit TebAllergiesPanel(QWidget* parent = nullptr);

  TfrAllergies* Frame() const { return FFrame; }
  void Initialise() override;
  // An entry with a type, an allergen and readable dates.
  bool isValid() override;
  // The same judgement read from the controls as shown: no control changes.
  bool ValidAsShown() const;
  void ManualFocus() override;
  void AllergyHasChanged(TfrAllergies* sender);
  // The frame's allergen changed; the sender is the panel.
  std::function<void(TebAllergiesPanel* sender)> OnAllergyChanged;

 private:
  bool Valid(const TRef<IAL1>& al1) const;

  TfrAllergies* FFrame = nullptr;
};

// Registers TebAllergiesPanel with the control grid under its class name.
void RegisterAllergiesPanel();

}  // namespace halyard
