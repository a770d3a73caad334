// One genetic risk of a family history as a row of a control grid: the disease assessed, the
// probability with its type, and the algorithm and sensitivity of the assessment. The edits
// write through to the risk at once; the rules they follow are plain functions the tests call.
#pragma once

#include <QFrame>

#include <string>

#include "controls_ui/ebFramePanel.h"
#include "history/family/FamilyHistoryIntf.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace halyard {

class TSnomedControl;
class TTypedTermGuard;

inline constexpr const char* kGeneticDiseasePanelClass = "TebGeneticDiseasePanel";
// Raised when a row's frame takes the focus or is clicked, with the frame's tag.
inline constexpr int kGeneticDiseaseClickStatusEvent = 33;
// Raised when a row is given the focus, with the panel's class name.
inline constexpr int kGeneticDiseaseFocusStatusEvent = 34;

// A number typed into a row: the value of the trimmed text when it reads as a finite decimal
// number, else -1 (unset).
double GeneticRiskNumber(const std::string& text);
// What a row shows of a value: the shortest decimal text for 0 or more, empty for an unset one.
std::string GeneticRiskNumberText(double value);

// What a row shows of a risk. Reading it makes no input parameter and no probability.
struct TGeneticRiskTexts {
  TRef<IHL7CE> Disease;
  std::string Algorithm;
  std::string Sensitivity;
  int ProbabilityType = 0;
  std::string Probability;
  std::string Units;
};
TGeneticRiskTexts GeneticRiskTexts(const TRef<IGeneticRisk>& risk);

// The edits of a row, each on the first input parameter or probability (made when missing).
void SetGeneticRiskAlgorithm(const TRef<IGeneticRisk>& risk, const std::string& text);
void SetGeneticRiskSensitivity(const TRef<IGeneticRisk>& risk, const std::string& text);
void SetGeneticRiskProbability(const TRef<IGeneticRisk>& risk, const std::string& text);
// Sets the type, then reads the probability text again; answers the units identifier.
std::string SetGeneticRiskProbabilityType(const TRef<IGeneticRisk>& risk, int index,
                                          const std::string& probabilityText);

// Whether anything was entered for the risk: a disease, an algorithm, a sensitivity or a
// probability.
bool GeneticRiskHasEntry(const TRef<IGeneticRisk>& risk);

// What a row's controls show: the concept the disease box holds and the text it shows, the
// probability type's index and the edits' texts.
struct TGeneticRiskShown {
  TRef<IHL7CE> Disease;
  std::string DiseaseText;
  int ProbabilityType = 0;
  std::string Probability;
  std::string Sensitivity;
  std::string Algorithm;
};
// Why the risk cannot be kept as its row shows it, in words that name the field ("no disease was
// chosen for "asthma""); empty when it can. A disease is a term chosen from the list, or the
// risk's own disease while the box still shows its text (a peer's words given without a term
// among them); a text typed and not chosen, or a box cleared, is named. A probability or a
// sensitivity typed that the risk could not take is named with its text.
std::string GeneticRiskProblem(const TRef<IGeneticRisk>& risk, const TGeneticRiskShown& shown);

class TfrGeneticDisease : public QFrame {
 public:
  explicit TfrGeneticDisease(QWidget* parent = nullptr);
  // A frame holding a risk takes it out of its list of risks.
  ~TfrGeneticDisease() override;

  TRef<IGeneticRisk> GeneticRisk() const { return FGeneticRisk; }
  void SetGeneticRisk(const TRef<IGeneticRisk>& value);
  // Lets go of the risk without taking it out of its list.
  void DetachGeneticRisk() { FGeneticRisk = nullptr; }
  // The risk can be kept as the row shows it: GeneticRiskProblem finds nothing.
  bool isValid() const;
  // The row holds something entered: the risk has an entry, a disease is typed in its box, a
  // probability type other than the first is chosen, or one of the edits holds text (which the
  // risk may not have taken: a probability that does not read as a number, say).
  bool HasEntry() const;
  // What the controls show, read without changing them.
  TGeneticRiskShown Shown() const;
  // GeneticRiskProblem of the risk as shown; "no risk" without one.
  std::string Problem() const;
  int Tag() const { return FTag; }
  void SetTag(int value) { FTag = value; }
  bool LabelsShown() const;

  TSnomedControl* edSMCode;
  QComboBox* cbxProbability;
  QLineEdit* edProbability;
  QLabel* lblUnits;
  QLineEdit* edSensitivity;
  QLineEdit* edGeneticAlgorithm;

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void DiseaseChosen();
  void FocusMoved(QWidget* from, QWidget* to);
  void ShowLabels(bool shown);

  QLabel* lblDisease;
  QLabel* lblSensitivity;
  QLabel* lblAlgorithm;
  // Keeps a disease typed and not chosen in its box, for OK to name.
  TTypedTermGuard* FTypedDisease;
  TRef<IGeneticRisk> FGeneticRisk;
  bool FIsLoading = false;
  int FTag = 0;
  QMetaObject::Connection FFocusConnection;
};

class TebGeneticDiseasePanel : public TebFramePanel {
 public:
  explicit TebGeneticDiseasePanel(QWidget* parent = nullptr);

  TfrGeneticDisease* Frame() const { return FFrame; }
  void Initialise() override;
  bool isValid() override { return FFrame && FFrame->isValid(); }
  void ManualFocus() override;
  // Null without a frame.
  TRef<IGeneticRisk> GeneticRisk() const;
  void SetGeneticRisk(const TRef<IGeneticRisk>& value);

 private:
  TfrGeneticDisease* FFrame = nullptr;
};

// Registers TebGeneticDiseasePanel with the control grid under its class name.
void RegisterGeneticDiseasePanel();

}  // namespace halyard
