// The report title drop-down: the user types a filter over the repository's report titles (or
// the registrar's procedure codes when the repository has none) and picks one, or takes the
// typed text as a title of their own.
#pragma once

#include <functional>
#include <string>

#include "controls_ui/qdSelectionBox.h"
#include "repository/ReportTitles.h"

namespace halyard {

inline constexpr const char* kCustomReportTitleIdentifier = "<custom_report_title>";
inline constexpr const char* kUseCustomReportTitle = "Use \"%s\"...";
inline constexpr const char* kReportTitleSourceRepository = "Source: data repository.";
inline constexpr const char* kReportTitleSourceRegistrar = "Source: HL7 registrar.";
inline constexpr const char* kSuggestReportTitle =
    "The report title \"%s\" isn't known to the system; would you like it to be considered for "
    "addition to the system?";

// Asks the user a Yes/No question; true for Yes. Tests replace it; null restores the dialog.
using TReportTitleQuestion = std::function<bool(const std::string& text)>;
void SetReportTitleQuestionHook(TReportTitleQuestion hook);

class TReportTitleComboBox : public TqdSelectionComboBase {
  Q_OBJECT
 public:
  explicit TReportTitleComboBox(QWidget* parent = nullptr);

  bool DataRepositorySource() const { return FDataRepositorySource; }
  void SetDataRepositorySource(bool value) { FDataRepositorySource = value; }
  // Shows `ce` when it has a text, else finds the default title by identifier and text.
  void Load(const TRef<IHL7CE>& ce, const std::string& defaultIdentifier,
            const std::string& defaultText);
  // The selected title's own value.
  TRef<IHL7CE> SelectedCE() const { return FSelectedCE->CE(); }
  // Takes a copy with an empty type; the text shows it and the control has a value.
  void SetSelectedCE(const TRef<IHL7CE>& ce);
  std::string SelectedType() const { return FSelectedCE->ReportTitleType(); }
  TRef<IReportTitleCEList> Entries() const { return FCEList; }
  void ShowPopup() override;
  void ResetSelection() override;
  std::function<void()> OnAfterItemSelected;

 protected:
  void TextChanged() override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  // In developer mode only: where the titles come from and the selected title as HL7 text.
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool UsesRepository();
  void FilterChanged();
  void ItemSelected();
  void TakeCustomTitle(const std::string& text);

  bool FDataRepositorySource = true;
  TRef<IReportTitleCE> FSelectedCE;
  TRef<IReportTitleCEList> FCEList;
  bool FSelect = false;
};

}  // namespace halyard
