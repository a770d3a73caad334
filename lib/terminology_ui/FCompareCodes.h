// The code comparison form: two SNOMED CT expressions, each a concept and attribute rows (those
// of its canonical form and those the user adds), compared for equality, inclusion with and
// without inheritance and the is-a relation of the two concepts, as a text report.
#pragma once

#include <QDialog>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "core/ebInterface.h"
#include "hl7/model/HL7SegmentViews.h"
#include "terminology/ebSMTypes.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace halyard {

class TIniOut;
class TTermFormPlacement;
class TPositionSplitter;

class TebButtons;

inline constexpr const char* kCompareCodesCaption = "Compare Codes";
// The settings section of the form's place and size.
inline constexpr const char* kCompareCodesFormName = "frmCompareCodes";
inline constexpr const char* kSelectQualifierCaption = "Select Qualifier";
inline constexpr const char* kUnknownRelationshipe = "Unknown Relationshipe";

// How an attribute row looks its value up: a query restricted to the children of a concept or
// to a top-level hierarchy, or a built-in value set.
struct TAttributeLookup {
  std::string ChildOf;
  std::string TopLevel;
  std::string ValueSet;
};
// Raises EHL7ParameterError "Unknown Relationshipe" for the associated finding and the subject
// relationship.
TAttributeLookup AttributeLookupFor(TsmRelationShip relationship);

// One attribute row as the comparison reads it.
struct TCompareRow {
  std::string RelationshipID;
  TRef<ISMConcept> Concept;
  std::string Text;
  bool Added = false;
};
// The row's concept code; else its text when numeric (digits, "+", "-", "."); else "".
std::string FinalCode(const TCompareRow& row);
// The concept's verbose short canonical form plus the added rows that have a final code.
TRef<IsmCanonicalList> ExpressionList(const TRef<ISMConcept>& concept_,
                                      const std::vector<TCompareRow>& rows);
// The report's lines.
std::vector<std::string> CompareCodesReport(const TRef<ISMConcept>& concept1,
                                            const std::vector<TCompareRow>& rows1,
                                            const TRef<ISMConcept>& concept2,
                                            const std::vector<TCompareRow>& rows2);

class TAttributePanel : public QWidget {
 public:
  TAttributePanel(const std::string& relationshipID, bool added, QWidget* parent = nullptr);
  TCompareRow Row() const;
  void SetConcept(TRef<ISMConcept> value);
  const TRef<ISMConcept>& Concept() const { return FConcept; }
  // The edit's button: a value set's picker or the SNOMED CT search dialog.
  void DoLookup();
  void Clear();
  QLineEdit* Edit() const { return FButtonEdit; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool FAdded;
  std::string FRelationShipID;
  TsmRelationShip FRelationShip;
  QLabel* FLabel;
  QLineEdit* FButtonEdit;
  TRef<ISMConcept> FConcept;
  TRef<ISMQuery> FQuery;
};

class TfrmCompareCodes : public QDialog {
 public:
  // Creating restores the saved place, size and splitter position; destroying saves them and
  // writes the user settings store to its file.
  explicit TfrmCompareCodes(QWidget* parent = nullptr);
  ~TfrmCompareCodes() override;
  static void Execute();

  const TRef<ISMConcept>& Concept1() const { return FConcept1; }
  const TRef<ISMConcept>& Concept2() const { return FConcept2; }
  void SetConcept1(TRef<ISMConcept> value);
  void SetConcept2(TRef<ISMConcept> value);
  TsmTopLevelConcept TopLevelConcept() const;
  TAttributePanel* AddAttributePanel(const std::string& relationshipID, QVBoxLayout* box,
                                     bool newItem);
  // Picks a qualifier allowed for the concept ("Select Qualifier") and adds its row.
  void AddQualifier(QVBoxLayout* box, const TRef<ISMConcept>& concept_);
  void Compare();
  std::vector<TCompareRow> Rows(QVBoxLayout* box) const;
  void UpdateActions();
  // The place and size, and the splitter position through IniOut1 ("CodesForm", "SpMain") when
  // there is a store; saving writes the user settings store to its file.
  void LoadSettings();
  void SaveSettings();

  TPositionSplitter* splmain = nullptr;
  TIniOut* IniOut1 = nullptr;
  QLineEdit* edConcept1 = nullptr;
  QLineEdit* edConcept2 = nullptr;
  QVBoxLayout* sbConcept1 = nullptr;
  QVBoxLayout* sbConcept2 = nullptr;
  QPlainTextEdit* edResults = nullptr;
  QCheckBox* cbProcedure = nullptr;
  TebButtons* ebButtons1 = nullptr;
  QAction* actExecute = nullptr;
  QAction* actAddQual1 = nullptr;
  QAction* actADDQual2 = nullptr;
  QAction* actOK = nullptr;
  QAction* actCancel = nullptr;

 private:
  void SetConcept(TRef<ISMConcept>& field, TRef<ISMConcept> value, QLineEdit* edit,
                  QVBoxLayout* box);
  void ChooseConcept(int side);
  static void ClearScrollBox(QVBoxLayout* box);

  TRef<ISMConcept> FConcept1;
  TRef<ISMConcept> FConcept2;
  std::unique_ptr<TTermFormPlacement> FPlacement;
};

}  // namespace halyard
