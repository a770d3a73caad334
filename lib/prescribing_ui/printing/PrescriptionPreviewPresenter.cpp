// The print preview's page, pictures and printability.
#include "prescribing_ui/printing/PrescriptionPreviewPresenter.h"

#include <exception>

#include "core/SysUtils.h"
#include "core/FormatSettings.h"
#include "prescribing/PrescriptionImages.h"
#include "prescribing/UPrescriptionHTMLGenerator.h"
#include "prescribing/ebPrescriptionIntf.h"
#include "core/Exception.h"

namespace halyard {

double TPrescriptionPreviewPresenter::Offset(const std::string& text) {
  double value = 0;
  // A failed parse may leave anything in value, so 0 is returned explicitly: "abc" renders with no
  // shift.
  if (!TryStrToFloat(text, value, FormatSettings())) return 0;
  return value;
}

bool TPrescriptionPreviewPresenter::ShowsBackground() const {
  if (!FData) return false;
  return FData->GetPrescriptionSelection() == TPrescriptionSelectionType::psltPaper &&
         Options.BackgroundImage;
}

std::string TPrescriptionPreviewPresenter::Render() {
  // Both results are cleared before anything can return or throw, so an earlier success or message
  // never outlives the page it belonged to.
  FPrintable = false;
  FFailure.clear();
  if (!FData) return {};
  TPrescriptionHTMLGenerator generator(FData);
  generator.ShowDebug = Options.Debug;
  generator.ShowBackgroundImage = ShowsBackground();
  generator.OffsetTop = Offset(Options.TopOffset);
  generator.OffsetLeft = Offset(Options.LeftOffset);
  generator.PrescriptionPaper = kPrescriptionPaperFile;
  generator.PrivacyPolicyAddress = ReadPrivacyPolicyAddress();
  // Only making the page is guarded. FPrintable turns true after AsString has returned, so an
  // exception leaves it false and its text goes to FFailure.
  try {
    std::string page = generator.AsString();
    FPrintable = true;
    return page;
  } catch (const std::exception& failure) {
    PassOnOutOfMemory(failure);
    FFailure = failure.what();
  }
  // The message is escaped because it may quote entered text, and a "<" or "&" in it would
  // otherwise be read as markup.
  return "<html><head><title>" + std::string(kPrescriptionPreviewCaption) +
         "</title></head><body><p>" + TPrescriptionHTMLGenerator::Escaped(FFailure) + "</p></body></html>";
}

std::optional<QByteArray> TPrescriptionPreviewPresenter::Image(const std::string& name) {
  return FImages.Image(name);
}

}  // namespace halyard
