// The error handler that forms and editing models collect validation problems in: it lets the
// work go on at once when nothing was collected, shows the problems otherwise and lets the user
// proceed past warnings but never past errors.
#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "core/VarRec.h"
#include "core/ebErrorKinds.h"
#include "util/ebError.h"

namespace halyard {

class TFrmErrorDlg;

// The summary of `errors`: both kinds, errors only, or otherwise (also for an empty list or only
// etNormal entries) warnings only.
TValidationErrors TypeOfErrors(const TebErrorList& errors);
// The name the log shows for a kind: "Normal", "etWarning" ... "etOther", "Other" beyond.
std::string ErrorKindLogName(int errorType);

// Collects validation problems and decides whether the work may go on. Its parent may be the form
// it sits on, whose font the dialog then takes.
class TebErrorHandler : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool Active READ Active WRITE SetActive)
  Q_PROPERTY(bool ButtonGlyphs READ ButtonGlyphs WRITE SetButtonGlyphs)
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(QFont Font READ Font WRITE SetFont)
  Q_PROPERTY(QString OKCaption READ OKCaption WRITE SetOKCaption)
  Q_PROPERTY(QString CancelCaption READ CancelCaption WRITE SetCancelCaption)
  Q_PROPERTY(QString ProceedCaption READ ProceedCaption WRITE SetProceedCaption)

 public:
  explicit TebErrorHandler(QObject* parent = nullptr);
  ~TebErrorHandler() override;

  // Appends the entry while Active; otherwise drops it.
  void Add(const std::string& msg, TErrorType errorType);
  void AddFmt(const std::string& msg, const TArgs& args, TErrorType errorType);
  // Empties the list and resets UserResponse to Proceed.
  void Clear();
  TebError& GetError(int index) const { return FErrors.GetError(index); }
  int ErrorCount() const { return FErrors.ErrorCount(); }
  const TebErrorList& Errors() const { return FErrors; }
  TValidationErrors GetTypeOfErrors() const { return TypeOfErrors(FErrors); }

  // Shows the list in the error dialog and returns (and keeps) the user's answer; an empty list
  // shows "No errors to display." and returns Cancel without changing UserResponse.
  int DisplayErrorList();
  // True at once when nothing was collected or the handler is inactive; otherwise shows the list
  // and is true only when the user chose Proceed.
  bool CanProceed();
  // Writes the list to the framework's log.
  void LogErrorList();

  int UserResponse() const { return FUserResponse; }

  bool Active() const { return FActive; }
  void SetActive(bool value) { FActive = value; }
  bool ButtonGlyphs() const { return FButtonGlyphs; }
  void SetButtonGlyphs(bool value) { FButtonGlyphs = value; }
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& value) { FCaption = value; }
  QFont Font() const { return FFont; }
  void SetFont(const QFont& value) { FFont = value; }
  QString OKCaption() const { return FOKCaption; }
  void SetOKCaption(const QString& value) { FOKCaption = value; }
  QString CancelCaption() const { return FCancelCaption; }
  void SetCancelCaption(const QString& value) { FCancelCaption = value; }
  QString ProceedCaption() const { return FProceedCaption; }
  void SetProceedCaption(const QString& value) { FProceedCaption = value; }

  // Runs the prepared dialog and returns its result; by default modally. Tests replace it to
  // answer in place of a user.
  using TDialogRunner = std::function<int(TFrmErrorDlg& dialog)>;
  void SetDialogRunner(TDialogRunner runner) { FDialogRunner = std::move(runner); }

 private:
  bool FButtonGlyphs = false;
  QString FCaption;
  QString FOKCaption;
  QString FCancelCaption;
  QString FProceedCaption;
  QFont FFont;
  int FUserResponse;
  bool FActive = true;
  TebErrorList FErrors;
  TDialogRunner FDialogRunner;
};

// The same handler under the name older forms use.
class TRzErrorHandler : public TebErrorHandler {
  Q_OBJECT
 public:
  explicit TRzErrorHandler(QObject* parent = nullptr) : TebErrorHandler(parent) {}
};

}  // namespace halyard
