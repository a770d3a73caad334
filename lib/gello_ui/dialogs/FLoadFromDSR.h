// "Load Gello from DSR": the repository's GELLO list frame in a modal dialog, from which the
// user chooses the text to edit.
#pragma once

#include <QDialog>
#include <QPointer>

#include <string>

#include "cds/ide/GelloIDE_Intf.h"

namespace halyard {

class TfraDSGelloList;

inline constexpr const char* kLoadGelloFromDSRCaption = "Load Gello from DSR";

class TfrmLoadGelloFromDSR : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmLoadGelloFromDSR(QWidget* parent = nullptr);
  // Clears the GELLO-modified handler of the context it handed out, so that a later save of that
  // text reaches nothing of the dialog.
  ~TfrmLoadGelloFromDSR() override;

  // Lists the repository's texts of `contentType` (empty: the frame's own choice) and shows the
  // dialog modally; true when the user chose a text, whose editor context is then in
  // `editorContext` (null otherwise).
  static bool LoadGelloFromDSR(const std::string& contentType, TRef<IGelloEditorContext>& editorContext);

  TfraDSGelloList* fraDSGelloList1 = nullptr;

 private:
  // The frame's GELLO-selected event: the dialog closes with OK.
  void fraDSGelloList1GelloSelected();

  TRef<IGelloEditorContext> FHandedOut;
};

}  // namespace halyard
