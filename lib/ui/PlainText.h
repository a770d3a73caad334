// Labels, message boxes and tool tips that show a text as it is: a text from a server, a message,
// a file or a setting may look like markup to Qt, and is never rendered as such.
#pragma once

#include <QLabel>
#include <QMessageBox>
#include <QString>
#include <QTextDocument>

#include <string>

class QWidget;

namespace halyard {

// A label in plain-text format: whatever is set on it later shows as text, tags included.
QLabel* NewPlainLabel(QWidget* parent = nullptr);
QLabel* NewPlainLabel(const QString& text, QWidget* parent = nullptr);

// `text` in the form that a widget of automatic text format (a tool tip, an input dialog's
// prompt, a progress dialog's label) shows as the text itself: unchanged when Qt would show it as
// plain text anyway, else escaped inside a paragraph that keeps its spaces and line breaks. A text
// already in that form is kept as it is.
QString AsPlainText(const QString& text);
// `text` as an item view's `role` shows it: through AsPlainText for the tool tip role, else as it
// is.
QString TextForRole(int role, const QString& text);

// `text` escaped for a place inside the program's own markup (a row the program frames in its
// tags, a page it writes): whatever the text holds shows as text.
std::string EscapedForMarkup(const std::string& text);

// A QTextDocument that fetches nothing: markup shown through it may show images embedded in it
// ("data:" addresses), never read a file or a network address (those give an empty picture), so
// an <img> in a text from outside cannot make the program read /dev/zero or another user's file.
class TEmbeddedOnlyTextDocument : public QTextDocument {
 public:
  using QTextDocument::QTextDocument;

 protected:
  QVariant loadResource(int type, const QUrl& name) override;
};

// A message box whose text and informative text show as plain text; the constructors are
// QMessageBox's.
class TPlainMessageBox : public QMessageBox {
 public:
  explicit TPlainMessageBox(QWidget* parent = nullptr);
  TPlainMessageBox(Icon icon, const QString& title, const QString& text,
                   StandardButtons buttons = NoButton, QWidget* parent = nullptr,
                   Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

  // QMessageBox makes the informative text's label in automatic format: here it is plain.
  void setInformativeText(const QString& text);

 protected:
  // An informative text set through QMessageBox itself is plain by the time the box shows.
  void showEvent(QShowEvent* event) override;

 private:
  void MakeInformativeTextPlain();
};

// QMessageBox::information, warning, critical and question (by `icon`) as a plain-text box: the
// button pressed, Cancel when the box was closed otherwise.
QMessageBox::StandardButton ShowPlainMessageBox(
    QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text,
    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

}  // namespace halyard
