/*
 * Shows one staff record as an HTML page in a modal dialog and reports how the user ended it. The
 * static entry points build a form on the stack, give it the record, fill the button row and run
 * exec(). A click comes back from the button row to ButtonClicked, which ends the dialog with that
 * button's modal result; Escape is turned into a click on a cancel button and so takes the same
 * path. The generated page is kept next to the record because link hints are asked of it while the
 * dialog is open.
 */
#include "dialogs_ui/lookups/frmStaffPreview.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "core/SysUtils.h"
#include "hl7/IPIDGen.h"
#include "hl7/ISTFGen.h"
#include "html/pages/UHTMLPageEvent.h"
#include "html/pages/UHTMLPageIntf.h"
#include "html/pages/UPersonHTMLPages.h"
#include "htmlview_ui/HTMLView.h"
#include "ui/PlainText.h"
#include "ui/VCLUtilUI.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

TFrmStaffPreview::TFrmStaffPreview(QWidget* parent) : QDialog(parent) {
  setObjectName("FrmStaffPreview");
  setWindowTitle(kStaffPreviewCaption);
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  QFont font("Tahoma");
  font.setPixelSize(11);
  setFont(font);
  auto* panel = new QFrame(this);
  panel->setFrameShape(QFrame::NoFrame);
  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  FHTMLViewer = new THTMLView(panel);
  FHTMLViewer->SetDefaultFontFamily("Tahoma");
  panelLayout->addWidget(FHTMLViewer);
  FFormText = NewPlainLabel(this);
  FFormText->setObjectName("FormText");
  FFormText->setWordWrap(true);
  FButtons = new TFraDynamicButtons(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addWidget(panel, 1);
  layout->addWidget(FFormText);
  layout->addWidget(FButtons);
  resize(560, 480);
  connect(FButtons, &TFraDynamicButtons::ButtonClicked, this,
          [this](int result) { ButtonClicked(result); });
  // Hovering can start before a record is set, hence the check of the page. An empty hint also
  // takes down the tooltip of the link hovered before.
  FHTMLViewer->SetHintProvider([this](const std::string& link) {
    std::string hint;
    if (!FSTFPage) return hint;
    FSTFPage->GetHint(MakeRef<THTMLPageEvent>(nullptr, nullptr, link), hint);
    if (hint.empty()) QToolTip::hideText();
    return hint;
  });
}

TFrmStaffPreview::~TFrmStaffPreview() = default;

void TFrmStaffPreview::ButtonClicked(int modalResult) {
  // As a form's button: a result of 0 leaves the dialog open.
  if (modalResult != 0) done(modalResult);
}

// QDialog would reject on Escape, a result that need not belong to a button on offer. Clicking the
// first visible cancel button instead keeps the modal result and ClickedButton in step.
void TFrmStaffPreview::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    for (int index = 0; index < kDynamicButtonCount; ++index) {
      QPushButton* button = FButtons->Buttons(index);
      if (button->isVisibleTo(this) && TFraDynamicButtons::IsCancelButton(button)) {
        button->click();
        return;
      }
    }
    return;  // no cancel button: Escape does not end the dialog
  }
  QDialog::keyPressEvent(event);
}

// The page is generated for the viewport's size at the moment of the call, which for the static
// entry points is before the dialog is shown.
void TFrmStaffPreview::SetSTF(const TRef<ISTF>& value) {
  FSTF = value;
  const TRef<IInterface> wait = AutoWaitCursor();
  FSTFPage = MakeRef<TSTFHTMLPage>(value, true);
  FHTMLViewer->LoadFromString(
      FSTFPage->GetHTML(FHTMLViewer->viewport()->width(), FHTMLViewer->viewport()->height()));
}

int TFrmStaffPreview::SelectedButtonIndex() const {
  for (int index = 0; index < kDynamicButtonCount; ++index)
    if (FButtons->Buttons(index) == FButtons->ClickedButton()) return index;
  return -1;
}

int TFrmStaffPreview::Execute(const TRef<ISTF>& stf, const std::string& caption) {
  return Execute(stf, {TMsgDlgBtn::mbOK}, TMsgDlgBtn::mbOK, caption);
}

int TFrmStaffPreview::Execute(const TRef<ISTF>& stf, const std::vector<TMsgDlgBtn>& buttons,
                              TMsgDlgBtn defaultButton, const std::string& caption) {
  TFrmStaffPreview form;
  form.SetSTF(stf);
  if (!Trim(caption).empty()) form.setWindowTitle(QString::fromStdString(caption));
  form.FFormText->clear();
  form.FButtons->SetupButtonsByButton(buttons, defaultButton);
  BelongToWindow(form, DialogOwnerWindow());
  return form.exec();
}

// A caller that wants an index back must give its buttons the result mrOk: a second button with
// mrOk yields 1, while one with another result yields -1, the same as closing the window.
int TFrmStaffPreview::ExecuteByIndex(const TRef<ISTF>& stf,
                                     const std::vector<TButtonEntry>& buttons, int defaultIndex) {
  TFrmStaffPreview form;
  form.SetSTF(stf);
  form.FButtons->SetupButtonsByIndex(buttons, defaultIndex);
  BelongToWindow(form, DialogOwnerWindow());
  return form.exec() == mrOk ? form.SelectedButtonIndex() : -1;
}

}  // namespace halyard
