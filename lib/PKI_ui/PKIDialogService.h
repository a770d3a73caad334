// The questions the PKI forms put to the user outside their own controls: file dialogs, yes/no
// questions and the pick list. The forms ask through this interface so tests can answer them; the
// standard service shows the Qt dialogs and the framework's pick list.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"

class QWidget;

namespace halyard {

class TStringList;

struct TFileDialogAsk {
  std::string Title;
  std::string Filter;  // "Caption|*.a;*.b|Caption|*.c"
  std::string DefaultExtension;
  std::string InitialFolder;
};

class IPKIDialogService : public virtual IInterface {
 public:
  // The chosen file, "" when cancelled; `filterIndex` becomes the 1-based index of the filter
  // chosen.
  virtual std::string OpenFile(QWidget* parent, const TFileDialogAsk& ask, int& filterIndex) = 0;
  virtual std::string SaveFile(QWidget* parent, const TFileDialogAsk& ask, int& filterIndex) = 0;
  // A warning with Yes and No; true for Yes.
  virtual bool AskYesNo(QWidget* parent, const std::string& question) = 0;
  // The index of the chosen line, -1 when cancelled.
  virtual int Pick(const TStringList& lines, const std::string& caption) = 0;
  // The error list with Proceed and Cancel; true for Proceed.
  virtual bool ProceedDespite(QWidget* parent, const TStringList& errors) = 0;
  // The clipboard's text ("" when it holds none) and its replacement.
  virtual std::string ClipboardText() = 0;
  virtual void SetClipboardText(const std::string& text) = 0;
};

// The standard service. Replaced by tests with SetPKIDialogService; null restores it.
TRef<IPKIDialogService> PKIDialogService();
void SetPKIDialogService(const TRef<IPKIDialogService>& service);

}  // namespace halyard
