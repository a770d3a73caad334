// The HTML help window: one page in the program's viewer, its images served and filled in as
// they arrive, with copying and (in developer mode) a copy of the page's source.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "medication_ui/HelpFormPresenter.h"

class QDialogButtonBox;
class QPushButton;

namespace halyard {

class THTMLView;
class TStream;

class THelpForm : public QDialog {
  Q_OBJECT

 public:
  explicit THelpForm(QWidget* parent = nullptr, TRef<IHL7RequestThread> requests = nullptr);
  ~THelpForm() override;

  // Shows `AHTML` modally, `AHeight` by `AWidth` or three quarters of the screen, over the
  // window of `asker` (null: the window DialogOwnerWindow gives): it belongs to that window,
  // above it also when a main window is kept on top, and opens centred over it; with no window
  // to open over, centred on the screen.
  static void ShowDisplayHTML(const std::string& AHTML, int AHeight, int AWidth,
                              const std::string& title, QWidget* asker = nullptr);
  // As ShowDisplayHTML, with the buttons only when `ShowFooter`; the background address is not
  // applied.
  static void ShowDisplayHTMLWithBackground(const std::string& AHTML,
                                            const std::string& aBackgroundURL, int AHeight,
                                            int AWidth, bool ShowFooter,
                                            const std::string& ACaption, QWidget* asker = nullptr);

  // Loads the page and applies the caption and size its first line names.
  void SetHTML(TStream& Value);
  void SetHTML(const std::string& html);
  // Loads the page as it is.
  void LoadHTML(const std::string& html);
  // Sizes the window as the class operations do: centred on the screen when `centre`, else
  // given its size only, so that it opens centred over the window it belongs to.
  void ApplyInitialSize(int AHeight, int AWidth, bool centre);
  void SetFooterVisible(bool visible);
  // Ctrl+C: the selection, or everything when nothing is selected.
  void EditCopy();

  THTMLView* View() const { return FView; }
  THelpFormPresenter& Presenter() { return *FPresenter; }
  QPushButton* DevModeButton() const { return FDevModeButton; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::unique_ptr<THelpFormPresenter> FPresenter;
  THTMLView* FView = nullptr;
  QWidget* FFooter = nullptr;
  QDialogButtonBox* FButtons = nullptr;
  QPushButton* FDevModeButton = nullptr;
  std::string FSource;
};

}  // namespace halyard
