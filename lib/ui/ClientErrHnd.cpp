// The error handler: collecting validation problems, the proceed decision and logging the list.
#include "ui/ClientErrHnd.h"

#include <QWidget>

#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "ui/ClientErrDlg.h"
#include "ui/ebDialogs.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

const char* const kOKCaption = "OK";
const char* const kCancelCaption = "Cancel";
const char* const kProceedCaption = "Proceed";
const char* const kDefaultFontName = "Tahoma";
constexpr int kDefaultFontSize = 8;
const char* const kNoErrors = "No errors to display.";
const char* const kLogEntryFormat = "ErrorHandler - %s";

}  // namespace

// Keeps two tallies and leaves the verdict to SummariseErrorKinds. An entry that is neither an
// error nor a warning raises no tally, so a list of only such entries is summed up from 0 and 0,
// exactly like an empty one.
TValidationErrors TypeOfErrors(const TebErrorList& errors) {
  int errorCount = 0;
  int warningCount = 0;
  for (int index = 0; index < errors.ErrorCount(); ++index) {
    TErrorType kind = errors.GetError(index).ErrorType();
    if (IsErrorKind(kind)) ++errorCount;
    if (kind == etWarning) ++warningCount;
  }
  return SummariseErrorKinds(errorCount, warningCount);
}

std::string ErrorKindLogName(int errorType) {
  switch (errorType) {
    case etNormal:
      return "Normal";
    case etWarning:
      return "etWarning";
    case etValidation:
      return "etValidation";
    case etCritical:
      return "etCritical";
    case etSystem:
      return "etSystem";
    case etOther:
      return "etOther";
    default:
      return "Other";
  }
}

TebErrorHandler::TebErrorHandler(QObject* parent)
    : QObject(parent),
      FOKCaption(kOKCaption),
      FCancelCaption(kCancelCaption),
      FProceedCaption(kProceedCaption),
      FUserResponse(mrProceed) {
  // Only a parent that is a window lends its font; a child widget as parent gets the default font
  // below. The font is copied here, so a later change to the form's font does not reach the
  // dialog.
  if (auto* form = qobject_cast<QWidget*>(parent); form && form->isWindow()) {
    FFont = form->font();
  } else {
    FFont = QFont(kDefaultFontName);
    FFont.setPointSize(kDefaultFontSize);
  }
}

TebErrorHandler::~TebErrorHandler() = default;

void TebErrorHandler::Add(const std::string& msg, TErrorType errorType) {
  // Switching Active off stops new entries only; those collected before stay in the list until
  // Clear.
  if (FActive) FErrors.Add(msg, errorType);
}

void TebErrorHandler::AddFmt(const std::string& msg, const TArgs& args, TErrorType errorType) {
  // The text is formatted before Add looks at FActive, so the arguments must fit the format even
  // while the handler is inactive.
  Add(Format(msg, args), errorType);
}

void TebErrorHandler::Clear() {
  FErrors.Clear();
  FUserResponse = mrProceed;
}

int TebErrorHandler::DisplayErrorList() {
  if (FErrors.ErrorCount() == 0) {
    ShowMessageBox(TMsgDlgType::mtInformation, kNoErrors);
    return mrCancel;
  }
  // Built afresh for each call and gone on return, so a dialog runner must not keep the reference
  // it is handed.
  TFrmErrorDlg dialog;
  if (!FCaption.isEmpty()) dialog.setWindowTitle(FCaption);
  const bool warningsOnly = GetTypeOfErrors() == veWarningsOnly;
  dialog.SetButtons(warningsOnly);
  dialog.setFont(FFont);
  if (FButtonGlyphs) dialog.LoadButtonImages("RZEH_OK", "RZEH_CANCEL", "RZEH_OK");
  dialog.actOK()->setText(FOKCaption);
  dialog.actCancel()->setText(FCancelCaption);
  dialog.actProceed()->setText(FProceedCaption);
  for (int index = 0; index < FErrors.ErrorCount(); ++index) {
    const TebError& entry = FErrors.GetError(index);
    dialog.AddError(entry.ErrorText(), entry.ErrorType());
  }
  // The loop leaves FErrors alone, so this passes the same verdict as the first call and settles
  // the button layout after the captions and entries are in.
  dialog.SetButtons(warningsOnly);
  BelongToWindow(dialog, DialogOwnerWindow());
  FUserResponse = FDialogRunner ? FDialogRunner(dialog) : dialog.exec();
  return FUserResponse;
}

bool TebErrorHandler::CanProceed() {
  if (FErrors.ErrorCount() == 0 || !FActive) return true;
  // The list is known not to be empty here, so DisplayErrorList reaches the dialog and overwrites
  // FUserResponse; an mrProceed left from construction or Clear cannot pass for an answer.
  DisplayErrorList();
  return FUserResponse == mrProceed;
}

void TebErrorHandler::LogErrorList() {
  TRef<IebLog> log = Framework()->Log();
  if (FErrors.ErrorCount() == 0) {
    log->SendString(llInfo, kNoErrors, std::string());
    return;
  }
  for (int index = 0; index < FErrors.ErrorCount(); ++index) {
    const TebError& entry = FErrors.GetError(index);
    // Warnings are written at llError too; the kind shows only in the title, for example
    // "ErrorHandler - etWarning". Neither FActive nor the list is changed or consulted beyond
    // reading the entries.
    log->SendString(llError, Format(kLogEntryFormat, {ErrorKindLogName(entry.ErrorType())}),
                    entry.ErrorText());
  }
}

}  // namespace halyard
