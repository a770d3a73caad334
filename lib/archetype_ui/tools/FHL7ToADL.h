// The HL7-to-ADL tool window: a file of HL7 result messages, one chosen by its first order's
// service name, its outline ADL archetype shown, saved and opened in the archetype viewer.
#pragma once

#include <QDialog>
#include <memory>

#include "archetype_ui/tools/HL7ToADLPresenter.h"

class QAction;
class QComboBox;
class QPlainTextEdit;
class QTabWidget;
class QToolBar;

namespace halyard {

class TQtFormGeometry;

class TfrmHL72ADL : public QDialog {
 public:
  explicit TfrmHL72ADL(QWidget* parent = nullptr);
  ~TfrmHL72ADL() override;

  THL7ToADLPresenter& Presenter() { return FPresenter; }
  // Shows the presenter's lines, text and action states.
  void Refresh();

  QToolBar* tbMain = nullptr;
  QAction* actLoad = nullptr;
  QAction* actGenerate = nullptr;
  QAction* actSave = nullptr;
  QAction* actShow = nullptr;
  QComboBox* cbReport = nullptr;
  QTabWidget* pcMain = nullptr;
  QPlainTextEdit* memADL = nullptr;

 private:
  THL7ToADLPresenter FPresenter;
  std::unique_ptr<TQtFormGeometry> FGeometry;
  bool FRefreshing = false;
};

// Opens the HL7-to-ADL form modally over `owner` (the SNOMED browser's "HL7 to ADL").
void RunHL7ToADLForm(QWidget* owner);
// Makes RunHL7ToADLForm the SNOMED browser's "HL7 to ADL" (HL7ToADLSeam.cpp).
void InstallHL7ToADLForm();

}  // namespace halyard
