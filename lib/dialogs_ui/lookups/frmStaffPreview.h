// "Staff Preview": one staff record's details page with a text above a configurable row of
// buttons; returns the button the user pressed.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "core/ebInterface.h"
#include "dialogs_ui/lookups/fraDynamicButtons.h"

class QLabel;

namespace halyard {

class IHTMLPage;
class ISTF;
class THTMLView;

inline constexpr const char* kStaffPreviewCaption = "Staff Preview";

class TFrmStaffPreview : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmStaffPreview(QWidget* parent = nullptr);
  ~TFrmStaffPreview() override;

  // The record with the single button OK.
  static int Execute(const TRef<ISTF>& stf, const std::string& caption);
  // The modal result.
  static int Execute(const TRef<ISTF>& stf, const std::vector<TMsgDlgBtn>& buttons,
                     TMsgDlgBtn defaultButton, const std::string& caption);
  // The clicked button's index when the dialog ends with OK, else -1.
  static int ExecuteByIndex(const TRef<ISTF>& stf, const std::vector<TButtonEntry>& buttons,
                            int defaultIndex);

  const TRef<ISTF>& STF() const { return FSTF; }
  // Shows the record's details page.
  void SetSTF(const TRef<ISTF>& value);
  // The index of the button last clicked, -1 before any click.
  int SelectedButtonIndex() const;

  QLabel* FormText() const { return FFormText; }
  TFraDynamicButtons* FraDynamicButtons() const { return FButtons; }
  THTMLView* HTMLViewer() const { return FHTMLViewer; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ButtonClicked(int modalResult);

  QLabel* FFormText = nullptr;
  TFraDynamicButtons* FButtons = nullptr;
  THTMLView* FHTMLViewer = nullptr;
  TRef<ISTF> FSTF;
  TRef<IHTMLPage> FSTFPage;
};

}  // namespace halyard
