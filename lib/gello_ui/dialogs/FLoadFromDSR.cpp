// The repository dialog and its class operation.
#include "gello_ui/dialogs/FLoadFromDSR.h"

#include <QVBoxLayout>

#include <memory>

#include "gello_ui/repository/fraGelloDSRepository.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

TfrmLoadGelloFromDSR::TfrmLoadGelloFromDSR(QWidget* parent) : QDialog(parent) {
  setObjectName("frmLoadGelloFromDSR");
  setWindowTitle(QString::fromLatin1(kLoadGelloFromDSRCaption));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  fraDSGelloList1 = new TfraDSGelloList(this);
  fraDSGelloList1->setObjectName("fraDSGelloList1");
  layout->addWidget(fraDSGelloList1);
  resize(800, 420);
  fraDSGelloList1->Presenter().SetOnGelloSelected(
      [this](TDSGelloListPresenter&) { fraDSGelloList1GelloSelected(); });
}

TfrmLoadGelloFromDSR::~TfrmLoadGelloFromDSR() {
  if (FHandedOut) FHandedOut->SetOnGelloModified(nullptr);
}

void TfrmLoadGelloFromDSR::fraDSGelloList1GelloSelected() { done(QDialog::Accepted); }

bool TfrmLoadGelloFromDSR::LoadGelloFromDSR(const std::string& contentType,
                                            TRef<IGelloEditorContext>& editorContext) {
  editorContext = nullptr;
  auto form = std::make_unique<TfrmLoadGelloFromDSR>();
  TfraDSGelloList* frame = form->fraDSGelloList1;
  frame->SetSelectedContentType(contentType);
  frame->RefreshRepository();
  BelongToWindow(*form, DialogOwnerWindow());
  if (form->exec() != QDialog::Accepted) return false;
  TRef<IGelloEditorContext> chosen = frame->SelectedGello();
  // The selected event only comes with a row or a new text; without either nothing was chosen.
  if (!chosen) return false;
  chosen->SetOnGelloModified(nullptr);
  frame->SetSelectedContentType(contentType);
  frame->RefreshRepository();
  // The frame goes with the dialog: the guard keeps a save after that from reaching it, and the
  // dialog's destructor clears the handler as well.
  QPointer<TfraDSGelloList> guard(frame);
  chosen->SetOnGelloModified([guard](TObject*) {
    if (guard) guard->Presenter().HandleGelloModified();
  });
  form->FHandedOut = chosen;
  form.reset();
  editorContext = chosen;
  return true;
}

}  // namespace halyard
