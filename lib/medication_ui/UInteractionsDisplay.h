// The interactions status bar at the foot of the medication and allergy screens: a count box per
// list (excluded drugs, drug-drug, allergies, warnings), the severity selector the host fills, the
// pop-ups that roll up from a clicked box, and the summary that rolls up by itself 800 ms after a
// list really changed. A list the host could not check shows "?" and a warning, never 0.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "history_ui/pages/AllergyInteractionsIntf.h"

class QComboBox;
class QKeyEvent;
class QToolButton;

namespace halyard {

class THTMLView;

// The pictures the pop-ups show by index ("idx:N"); not owned by the display.
class TPopUpImageList : public QObject {
  Q_OBJECT
 public:
  explicit TPopUpImageList(QObject* parent = nullptr) : QObject(parent) {}
  void Add(const QPixmap& image);
  int Count() const { return static_cast<int>(FImages.size()); }
  QPixmap Image(int index) const;
  QSize ImageSize() const { return FSize; }
 signals:
  void Changed();

 private:
  std::vector<QPixmap> FImages;
  QSize FSize{16, 16};
};

// The pop-up window: the display's tag dialect shown through an HTML view.
class TQDHtmlPopUp : public QFrame {
 public:
  explicit TQDHtmlPopUp(QWidget* owner);
  void AddLine(const std::string& line) { FText += line; }
  const std::string& Text() const { return FText; }
  void SetImages(TPopUpImageList* images) { FImages = images; }
  // Lays the window out for its text.
  void PopUpSize(int& width, int& height);
  // Shows the pop-up rising in 20-pixel steps every 20 ms until its bottom edge sits on the point.
  // keepGoing is asked before each step; when it answers false, onAbandon runs and the roll-up
  // stops. Where the screen has no room above the point, the pop-up opens with its top at
  // `below` (the point's own y when negative) instead; wherever it goes, it stays whole on the
  // screen's available area.
  void AlertRollUp(QPoint point, std::function<bool()> keepGoing, std::function<void()> onAbandon,
                   int below = -1);
  // Controls of the owner's window the pop-up never covers (the dose, the buttons that end the
  // item); it is moved above or below them, within the screen.
  void SetKeepClear(std::vector<QPointer<QWidget>> widgets) { FKeepClear = std::move(widgets); }
  // The close button at the top right.
  QToolButton* CloseButton() const { return FCloseButton; }
  // Escape in the pop-up or its owner's window, the close button and the "close" link.
  std::function<void()> OnCloseRequest;
  bool RollingUp() const { return FStep.isActive(); }
  std::function<void(const std::string& target)> OnAnchorClick;
  THTMLView* View() const { return FView; }

 private:
  void Step();
  // The place nearest `wanted` inside the available area of the anchor's screen whose rectangle
  // meets none of FKeepClear; with no room above, the place below (its top at `below`).
  QPoint ClearPlace(QPoint wanted, QPoint anchor, int below) const;
  void keyPressEvent(QKeyEvent* event) override;
  std::string FText;
  std::vector<QPointer<QWidget>> FKeepClear;
  QToolButton* FCloseButton = nullptr;
  THTMLView* FView;
  QPointer<TPopUpImageList> FImages;
  QTimer FStep;
  int FTargetTop = 0;
  std::function<bool()> FKeepGoing;
  std::function<void()> FOnAbandon;
};

// The pop-up dialect (indent tag, idx: images, bgcolor, font sizes and colour names) as the HTML
// the view renders.
std::string PopUpDialectToHTML(const std::string& text);

// Entries joined by ", " into lines that end as soon as they pass 80 characters.
std::string PackedPopUpList(const TStringList& entries);

class TInteractionsDisplay : public IInteractionsDisplay {
 public:
  // Count box tags: the pop-up a click on the box shows.
  enum TPopUpTag { ptDrugDrug = 1, ptAllergies = 2, ptExcluded = 3, ptSummary = 4, ptWarnings = 5 };

  explicit TInteractionsDisplay(QWidget* parent = nullptr);
  ~TInteractionsDisplay() override;

  // Null is taken as an empty list (and always counts as a change).
  void UpdateExcludedDrugList(const TStringList* excludedDrugs) override;
  void UpdateAllergyInteractionList(const TStringList& interactions) override;
  void UpdateAllergyInteractionList(const TStringList* interactions);
  void UpdateDrugInteractionList(const TStringList* interactions, std::int32_t maxInteractionCount);
  // The host adds to Warnings() itself; this refreshes the warnings box only.
  void UpdateWarningList();
  // A failed check: the list's box shows "?" on tomato red and the warning joins Warnings until
  // the next successful update of that list.
  void DrugInteractionsNotChecked(const std::string& warning);
  void AllergyInteractionsNotChecked(const std::string& warning) override;
  bool DrugNotChecked() const { return !FDrugNotCheckedWarning.empty(); }
  bool AllergyNotChecked() const { return !FAllergyNotCheckedWarning.empty(); }

  void ShowSummary();
  void PopUpMessage(const TStringList& message, int xPos, int yPos);
  void HidePopup() override;
  void ShowAllergiesOnly(bool value) override;
  // What a click on the box with this tag does (ignored unless enabled and showing).
  void ClickBox(int tag);
  // The pop-up lines for a tag; empty when that pop-up is not shown.
  TStringList PopUpLines(int tag) const;
  void HandleLink(const std::string& target);

  const TStringList& ExcludedDrugs();
  const TStringList& DrugInteractions();
  const TStringList& AllergyInteractions();
  TStringList& Warnings();
  void SetExcludedDrugs(const TStringList& value);
  void SetDrugInteractions(const TStringList& value);
  void SetAllergyInteractions(const TStringList& value);

  bool AcknowledgeRequired() const { return FAcknowledgeRequired; }
  void SetAcknowledgeRequired(bool value) { FAcknowledgeRequired = value; }
  std::int32_t MaxInteractionCount() const { return FMaxInteractionCount; }
  void SetMaxInteractionCount(std::int32_t value) { FMaxInteractionCount = value; }
  int CloseImageIndex() const { return FCloseImageIndex; }
  virtual void SetCloseImageIndex(int value);
  TPopUpImageList* Images() const { return FImages; }
  virtual void SetImages(TPopUpImageList* images);
  virtual QSize GetCloseImageSize() const;
  QComboBox* SeverityCombo() const { return FRzComboBox; }
  TQDHtmlPopUp* InteractionPopUp() const { return FInteractionPopUp; }
  // Passed to every pop-up (TQDHtmlPopUp::SetKeepClear).
  void SetPopUpKeepClear(std::vector<QPointer<QWidget>> widgets) { FPopUpKeepClear = std::move(widgets); }
  QLabel* CountBox(int tag) const;
  QTimer& SummaryTimer() { return Timer1; }

  std::function<void()> OnSummaryAcknowledge;
  std::function<void()> OnPopupClosed;
  std::function<void()> OnSummaryDisplayed;
  std::function<void()> OnShowFullDrugInteractionDetails;
  std::function<void()> OnSeverityChange;

  // True when the two lists differ as the display counts changes (null is none).
  static bool ListsDiffer(const TStringList* oldList, const TStringList* newList);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* AddGroup(const char* name, const char* caption, int width, int tag,
                   const char* hint);
  // From the first result of a box's list on, the box shows its count; before it, nothing
  // ("not checked yet" as its hint).
  void MarkChecked(int tag);
  void UpdateCountBox(int tag);
  void UpdateSummaryColour();
  void ReplaceList(TStringList& list, const TStringList* value, int tag);
  void ClearNotChecked(std::string& warning);
  std::string TitleLine(const std::string& title) const;
  void AddLesserSeverityNote(TStringList& lines) const;
  void CloseAndFreePopUp();
  bool Active() const;

  bool FAcknowledgeRequired = false;
  TStringList FExcludedDrugs, FDrugInteractions, FAllergyInteractions, FWarnings;
  QPointer<TQDHtmlPopUp> FInteractionPopUp;
  std::vector<QPointer<QWidget>> FPopUpKeepClear;
  // The foot of the box clicked, in screen coordinates, while its pop-up opens (-1 otherwise).
  int FAnchorBottom = -1;
  // Escape in the owner's window closes the pop-up first.
  QPointer<QWidget> FWatchedWindow;
  QTimer Timer1;
  QComboBox* FRzComboBox = nullptr;
  bool FShowAllergiesOnly = false;
  QWidget* RzPanel1 = nullptr;  // severity group
  QWidget* RzPanel3 = nullptr;  // drug-drug group
  QLabel* pnlExcludedDrugs = nullptr;
  QLabel* pnlDrugInteractions = nullptr;
  QLabel* pnlAllergyInteractions = nullptr;
  QLabel* pnlWarnings = nullptr;
  QLabel* pnlSummary = nullptr;
  int FCloseImageIndex = -1;
  QPointer<TPopUpImageList> FImages;
  std::int32_t FMaxInteractionCount = 0;
  std::string FDrugNotCheckedWarning, FAllergyNotCheckedWarning;
  // By tag: whether the box's list has had a result.
  bool FChecked[ptWarnings + 1] = {};
};

}  // namespace halyard
