/*
 * Qt dialog that acts as the view of a presenter it owns. Both constructors build the widgets,
 * then the presenter, then connect the state callback, and that order matters because each step
 * uses the one before. From then on the first show event starts the presenter's opening steps,
 * while the presenter calls back through the view methods to drive the look-up frame, show
 * warnings and close the dialog. FWidgets links the presenter's control states to widgets by
 * address, so its entries mean something only while that presenter exists.
 */
#include "prescribing_ui/FPrescriptionWriter.h"

#include <QMessageBox>
#include <QShowEvent>
#include <QVBoxLayout>

#include "medication/URxPack.h"
#include "medication_ui/fraMedicationLookup.h"
#include "ui/ClientErrHnd.h"

namespace halyard {

TfrmPrescriptionWriter::TfrmPrescriptionWriter(QWidget* AOwner) : QDialog(AOwner) {
  BuildLayout();
  // The presenter receives this dialog as its view, so FLookup must already exist in case
  // construction calls a look-up method. FPresenter itself is still null until make_unique
  // returns, so nothing reached from that construction may use Widget.
  FPresenter = std::make_unique<TPrescriptionWriterPresenter>(*this);
  ApplyAll();
}

TfrmPrescriptionWriter::TfrmPrescriptionWriter(QWidget* AOwner,
                                               const TRef<IRxPackList>& ACurrentMedications,
                                               const TRef<IQDAllergies>& Allergies,
                                               const TRef<IQDPrescriptionData>& prescriptionItem)
    : QDialog(AOwner) {
  BuildLayout();
  // An exception raised for a missing prescription, prescriber or medication item leaves the
  // constructor here. The destructor body does not run then, but the QDialog base still deletes
  // its child widgets.
  FPresenter = std::make_unique<TPrescriptionWriterPresenter>(*this, ACurrentMedications,
                                                              Allergies, prescriptionItem);
  ApplyAll();
}

TfrmPrescriptionWriter::~TfrmPrescriptionWriter() {
  // The callback captures this dialog, so it is cleared before the presenter goes; a control
  // change during the presenter's teardown then cannot reach a form that is being destroyed. The
  // child widgets are still alive here, since the QDialog base deletes them later.
  if (FPresenter) FPresenter->Controls().OnStateChanged = nullptr;
  FPresenter.reset();
}

void TfrmPrescriptionWriter::BuildLayout() {
  setObjectName(QStringLiteral("frmPrescriptionWriter"));
  auto* layout = new QVBoxLayout(this);
  // Parented to the dialog, which deletes it; FLookup is a plain pointer and must not be deleted
  // separately.
  FLookup = new TfrMedicationLookup(this);
  layout->addWidget(FLookup);
  FErrorHandler = new TRzErrorHandler(this);
  FErrorHandler->SetOKCaption(QStringLiteral("OK"));
  FErrorHandler->SetCancelCaption(QStringLiteral("Cancel"));
  FErrorHandler->SetProceedCaption(QStringLiteral("Proceed"));
}

void TfrmPrescriptionWriter::Bind(TWriterControl& control, QWidget* widget) {
  // The key is the control's address, so the control must not move or be copied elsewhere after
  // binding. Binding the same control again replaces its earlier widget.
  FWidgets[&control] = widget;
}

QWidget* TfrmPrescriptionWriter::Widget(const std::string& controlName) const {
  TWriterControl* control = FPresenter->Controls().Find(controlName);
  // An unknown name and a known control without a bound widget both end as nullptr, so callers
  // test one result for both cases.
  auto it = control ? FWidgets.find(control) : FWidgets.end();
  return it == FWidgets.end() ? nullptr : it->second;
}

void TfrmPrescriptionWriter::ApplyState(TWriterControl& control, TWriterAspect aspect) {
  (void)control;
  (void)aspect;
}

void TfrmPrescriptionWriter::ApplyAll() {
  // Changes made while the presenter was being constructed happened before this callback existed.
  // That is why the caption is copied explicitly below.
  FPresenter->Controls().OnStateChanged = [this](TWriterControl& control, TWriterAspect aspect) {
    ApplyState(control, aspect);
  };
  setWindowTitle(QString::fromStdString(FPresenter->Controls().Form.Caption()));
}

void TfrmPrescriptionWriter::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Qt sends a show event at every showing, including a restore from the minimised state. Showing,
  // minimising and restoring the window gives two events but one FormShow.
  if (FShown) return;
  // Set before FormShow, because a warning box opened there runs its own event loop and a further
  // show event could arrive before FormShow returns.
  FShown = true;
  FPresenter->FormShow();
}

void TfrmPrescriptionWriter::ShowWarning(const std::string& text) {
  // Blocks until the user dismisses the box, so the presenter continues only afterwards; events
  // are still processed meanwhile.
  QMessageBox::warning(this, windowTitle(), QString::fromStdString(text), QMessageBox::Ok);
}

void TfrmPrescriptionWriter::CloseWithResult(TWriterModalResult result) {
  // Every value except mrOK becomes Rejected, so mrNone passed directly would also close the
  // dialog as a cancel.
  done(result == TWriterModalResult::mrOK ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmPrescriptionWriter::LookupSelectMedication(const TRef<TRxPack>& pack) {
  FLookup->SelectMedication(pack);
}

void TfrmPrescriptionWriter::LookupSelectCustomDrug(const TRef<TRxPack>& pack) {
  FLookup->SelectCustomDrug(pack);
}

std::string TfrmPrescriptionWriter::LookupText() { return FLookup->EnteredDrugName(); }

void TfrmPrescriptionWriter::LookupSetTextUnfiltered(const std::string& text) { (void)text; }

TRef<TRxPack> TfrmPrescriptionWriter::LookupCustomPack() { return FLookup->CustomPack(); }

void TfrmPrescriptionWriter::LookupSetKeepAIP(bool value) { FLookup->SetKeepAIP(value); }

void TfrmPrescriptionWriter::LookupEquivalentPacks() { FLookup->actEquivalentPacksExecute(); }

void TfrmPrescriptionWriter::FocusLookup() { FLookup->setFocus(); }

}  // namespace halyard
