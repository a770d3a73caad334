// The drug information panels, the pictures and the banner.
#include "prescribing_ui/PrescriptionWriterPresenter.h"

#include "hl7/model/MedicationsIntf.h"
#include "hl7client/calls/RxPackIntf.h"
#include "medication/UMIMSSeverity.h"
#include "medication/UPrescribableItem.h"
#include "medication/URxPack.h"
#include "prescribing/ebMedicationItem.h"

namespace halyard {

void TPrescriptionWriterPresenter::LoadMIMSBanner() {
}

// Caption is not kept, and the panels' control states stay as they are.
void TPrescriptionWriterPresenter::ClearInformation(const std::string& Caption) {
  (void)Caption;
}

void TPrescriptionWriterPresenter::ShowAdditionalInformation() {
}

// FProdCode keeps its value, so GetProdCode returns the same code before and after the call. An
// empty Value does not clear it either.
void TPrescriptionWriterPresenter::SetProdCode(const std::string& Value) {
  (void)Value;
}

// The worker pointer is left untouched, so a call neither starts a worker nor replaces one already
// held.
void TPrescriptionWriterPresenter::StartAbbreviatedInformation(const std::string& ProdCode) {
  (void)ProdCode;
}

// Neither argument is stored, so the strings need to live no longer than the call.
void TPrescriptionWriterPresenter::AbbreviatedInformationCompleted(const std::string& ProdCode, const std::string& HTML) {
  (void)ProdCode;
  (void)HTML;
}

void TPrescriptionWriterPresenter::AbbreviatedInformationTerminated() {
}

void TPrescriptionWriterPresenter::ShowProductImages(const std::string& prodCode, const std::string& formCode, const std::string& packCode) {
  (void)prodCode;
  (void)formCode;
  (void)packCode;
}

bool TPrescriptionWriterPresenter::HTMLViewerImageRequest(const std::string& source, std::string& Stream) {
  (void)source;
  (void)Stream;
  // False tells the caller that there is no picture. Stream keeps whatever the caller had in it,
  // so test the result before using the bytes.
  return false;
}

std::string TPrescriptionWriterPresenter::HTMLViewerHotSpotCovered(const std::string& source) {
  (void)source;
  // An empty string means no hint, and that is the answer for every source; the additional
  // information viewer's handler gives the same answer.
  return {};
}

std::string TPrescriptionWriterPresenter::HTMLViewerAddInfoHotSpotCovered(const std::string& SRC) {
  (void)SRC;
  return {};
}

void TPrescriptionWriterPresenter::actProductInformationExecute() {
}

void TPrescriptionWriterPresenter::actProductInformationUpdate() {
}

void TPrescriptionWriterPresenter::actCMIExecute() {
}

void TPrescriptionWriterPresenter::actCMIUpdate() {
}

void TPrescriptionWriterPresenter::RzURLLabel1Click() {
}

void TPrescriptionWriterPresenter::RzPanel2Resize() {
}

}  // namespace halyard
