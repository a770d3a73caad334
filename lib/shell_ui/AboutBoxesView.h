// The About dialogs over their presenters.
#pragma once

#include <QDialog>

#include <memory>

#include "shell_ui/AboutBoxes.h"

class QLabel;
class QTabWidget;
class QTreeWidget;

namespace halyard {

// The compact box: version link, description, support links and telephone, OK.
class TfrmAbout : public QDialog {
  Q_OBJECT
 public:
  TfrmAbout(QWidget* parent, IAboutBoxActions& actions);

  QLabel* linkVersion = nullptr;
  QLabel* lblApplicationDescription = nullptr;

 private:
  IAboutBoxActions& FActions;
};

// The current box with the tabs "Information", "License", "Privacy Policy" and "Credits".
class TfrmQDAbout : public QDialog {
  Q_OBJECT
 public:
  TfrmQDAbout(QWidget* parent, const TRef<IVersionInformation>& information,
              IAboutBoxActions& actions, const std::string& dataFolder);

  TQDAboutPresenter& Presenter() { return FPresenter; }

  QTabWidget* PageControl = nullptr;
  QTreeWidget* lvInformation = nullptr;
  QLabel* lblFileDescription = nullptr;
  QLabel* lblVersion = nullptr;
  QLabel* lblCopyright = nullptr;

 private:
  // A label whose click runs `onClick` and whose context menu has one item "Copy".
  QLabel* AddLinkLabel(const QString& text, const QString& hint,
                       void (TQDAboutPresenter::*onClick)(), void (TQDAboutPresenter::*onCopy)());
  void AttachCopyMenu(QWidget* widget, void (TQDAboutPresenter::*onCopy)());

  TQDAboutPresenter FPresenter;
};

}  // namespace halyard
