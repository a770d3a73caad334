// What a person typed into a concept control stays there: the look-up controls clear their text
// when the focus leaves without a term chosen, and the guard puts the typed text back. A text with
// no term behind it is then named beside the control ("No term chosen for "asthma"").
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <string>
#include "ui/ScopedEventFilter.h"

class QLabel;
class QLineEdit;
class QWidget;

namespace halyard {

class TSnomedControl;

inline constexpr const char* kNoTermChosen = "No term chosen";
inline constexpr const char* kNoTermChosenFormat = "No term chosen for \"%1\"";
inline constexpr const char* kChooseTermHint = "Choose a term from the list";

class TTypedTermGuard : public QObject {
 public:
  // `note` (may be null) reads "No term chosen" while a typed text has no term, once the focus
  // has left the control or, `whileEditing`, at once; its tool tip names the text as typed,
  // never as markup.
  TTypedTermGuard(TSnomedControl* control, QLabel* note, bool whileEditing = false);

  // The text typed that has no term chosen behind it; empty when a term is chosen or nothing
  // was typed.
  std::string UnchosenText() const;
  // Shows or hides the note to match the control.
  void Refresh();
  // Forgets what was typed (the control is cleared on purpose).
  void Forget();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Attach();
  void TextChanged(const QString& text);
  void Restore();
  bool TermChosen() const;

  TSnomedControl* FControl;
  QPointer<QLabel> FNote;
  QPointer<QLineEdit> FEdit;
  QString FTyped;
  bool FWhileEditing = false;
  bool FRestoring = false;
  // The filters on the control and its line edit, removed first as the guard goes; `watched` is
  // compared with them, never with the widgets' own classes (the guard, a child of the control,
  // goes after the control's own destructor has run).
  TScopedEventFilter FControlFilter, FEditFilter;
};

}  // namespace halyard
