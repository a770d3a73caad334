/*
 * Implements two editing controls that sit between a value model and the panel that owns them.
 * User input goes into the model first, and then a callback tells the panel. Values coming from
 * the program take the other way and must not be reported as the user's: the quantity strip relies
 * on signals that Qt sends for user input, the free-text editor on the model's MachineChange flag.
 * Free-text changes of either kind pass through one content handler, which also asks the panel for
 * a new height. The context menu is built from the model's items and has to be rebuilt when they
 * change.
 */
#include "archetype_ui/values/ArchetypeValueEditors.h"

#include "archetype_ui/tree/ArchetypePanel.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>

#include "controls_ui/HL7CodedComboBoxes.h"
#include "controls_ui/HL7EditControls.h"
#include "dialogs_ui/spelling/dmAddictSpell.h"
#include "dialogs_ui/spelling/ebSpellDialog.h"
#include "controls_ui/SpellHighlighter.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "repository/ReportShortcuts.h"
#include "spelling/SpellCheckSession.h"
#include "ui/DPIUtil.h"
#include "ui/PlainText.h"

namespace halyard {

namespace {

int ValueEditorScaled(int size) { return DPIUtil().ScaleInt(size); }

void ShowInBlue(QLabel& label) {
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, Qt::blue);
  label.setPalette(palette);
}

// In design pixels, scaled before use; the font size below is in points and is handed to Qt
// unscaled.
constexpr int kFreeTextMinimumHeight = 21;
constexpr const char* kFreeTextFont = "Consolas";
constexpr const char* kFreeTextFallbackFont = "Lucinda Console";
constexpr int kFreeTextFontPoints = 11;

}  // namespace

// ---------------------------------------------------------------------------------------------

TQuantityEditor::TQuantityEditor(QWidget* parent, const std::string& uniqueName)
    : QWidget(parent),
      FEditBox(new THL7Edit(this)),
      FlbUnits(NewPlainLabel(QStringLiteral("Units"), this)),
      FUnits(new THL7CEComboBox(this)),
      FlbRefRange(NewPlainLabel(QStringLiteral("Reference Range"), this)),
      FReferenceRange(new QLineEdit(this)) {
  // The strip is laid out from left to right. At scale 1 the unit combo runs from width + 70 to
  // width + 165, the range caption starts at width + 195 and the range edit at width + 295 or
  // further right.
  const int width = ValueEditorScaled(kValueEditorWidth);
  FEditBox->setObjectName(QString::fromStdString("edPQ" + uniqueName));
  // The range is the reader's to set, also beside a calculated value.
  FReferenceRange->setProperty(kTypedOverCalculation, true);
  FEditBox->setGeometry(0, 0, width, ValueEditorHeight(*FEditBox, ValueEditorScaled(21)));
  // Mouse entry and loss of focus are events of the edit, so the strip watches them through a
  // filter, in eventFilter.
  FEditBox->installEventFilter(this);
  // The captions' colour through their palettes: a style sheet of its own for each caption of
  // every quantity on a form made opening the form markedly slower.
  ShowInBlue(*FlbUnits);
  FlbUnits->move(width + ValueEditorScaled(30), ValueEditorScaled(5));
  FlbUnits->adjustSize();
  FUnits->setObjectName(QString::fromStdString("cbx" + uniqueName));
  FUnits->setGeometry(width + ValueEditorScaled(70), 0, ValueEditorScaled(95),
                      ValueEditorHeight(*FUnits, ValueEditorScaled(21)));
  // The units and the range take focus by click, so Tab passes them by.
  FUnits->setFocusPolicy(Qt::ClickFocus);
  // The combo's index is stored as UnitIndex, a position in FModel.Units, so the entries must keep
  // the model's order.
  FUnits->SetSorted(false);
  const int unitsRight = FUnits->x() + FUnits->width();
  ShowInBlue(*FlbRefRange);
  FlbRefRange->move(unitsRight + ValueEditorScaled(30), ValueEditorScaled(5));
  FlbRefRange->adjustSize();
  FReferenceRange->setObjectName(QString::fromStdString("ed" + uniqueName));
  // The caption may be wider on this screen than the 100 pixels the design leaves it.
  const int rangeLeft = std::max(unitsRight + ValueEditorScaled(130),
                                 FlbRefRange->x() + FlbRefRange->width() + ValueEditorScaled(6));
  // At scale 1 a caption 110 pixels wide ends at unitsRight + 140, which puts this edit at
  // unitsRight + 146 instead of + 130.
  FReferenceRange->setGeometry(rangeLeft, 0, ValueEditorScaled(kValueEditorWidth),
                               ValueEditorHeight(*FReferenceRange, ValueEditorScaled(21)));
  FReferenceRange->setFocusPolicy(Qt::ClickFocus);
  const int tallest = std::max({FEditBox->height(), FUnits->height(), FReferenceRange->height()});
  resize(FReferenceRange->x() + FReferenceRange->width(),
         std::max(ValueEditorScaled(kValuePanelHeight), tallest));

  // textEdited is sent for typing and not for setText, so ShowModel causes no notice here.
  connect(FEditBox, &QLineEdit::textEdited, this, [this](const QString& text) {
    FModel.Text = text.toStdString();
    if (OnTyped) OnTyped();
  });
  connect(FReferenceRange, &QLineEdit::textEdited, this, [this](const QString& text) {
    FModel.ReferenceRange = text.toStdString();
    if (OnTyped) OnTyped();
  });
  connect(FUnits, &QComboBox::activated, this, [this](int index) {
    if (FShowing) return;
    // The model is updated before the callback, so the panel already reads the new unit from it.
    FModel.UnitIndex = index;
    if (OnUnitChanged) OnUnitChanged();
  });
}

void TQuantityEditor::ShowModel() {
  FShowing = true;
  // setText would move the cursor to the end and drop the undo history, so an unchanged text is
  // left alone while the user types.
  if (FEditBox->text().toStdString() != FModel.Text)
    FEditBox->setText(QString::fromStdString(FModel.Text));
  FEditBox->setToolTip(AsPlainText(QString::fromStdString(FModel.Hint)));
  QFont font = FEditBox->font();
  font.setBold(FModel.ErrorShown);
  FEditBox->setFont(font);
  FEditBox->setStyleSheet(FModel.ErrorShown ? QStringLiteral("color: red") : QString());
  auto items = MakeRef<TCEDecoder>();
  for (const auto& unit : FModel.Units) items->Add(unit);
  // The list is refilled on each call, so the selection has to be set after it; an index of -1
  // selects no unit.
  FUnits->SetCEItems(TRef<IHL7CEList>(items.get()));
  FUnits->setCurrentIndex(FModel.UnitIndex);
  if (FReferenceRange->text().toStdString() != FModel.ReferenceRange)
    FReferenceRange->setText(QString::fromStdString(FModel.ReferenceRange));
  FReferenceRange->setVisible(FModel.ReferenceRangeShown);
  FlbRefRange->setVisible(FModel.ReferenceRangeShown);
  FShowing = false;
}

bool TQuantityEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FEditBox && event->type() == QEvent::Enter && !FModel.OriginalValue.empty() &&
      OnShowOriginal)
    OnShowOriginal(FModel.OriginalValue);
  if (watched == FEditBox && event->type() == QEvent::FocusOut && OnLeft) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Opening a popup such as the context menu, or switching to another window, doesn't count as
    // leaving the edit.
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
      QPointer<TQuantityEditor> self(this);
      // FocusOut arrives here before the edit itself has handled it, so the call is queued until
      // the focus change is through. OnLeft is tested again because it may have been reset by
      // then.
      QMetaObject::invokeMethod(
          this,
          [self] {
            if (self && self->OnLeft) self->OnLeft();
          },
          Qt::QueuedConnection);
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------

TFreeTextEditor::TFreeTextEditor(QWidget* parent, const std::string& uniqueName)
    : TWPHL7RichEdit(parent), FPopupMenu(new QMenu(this)) {
  setObjectName(QString::fromStdString("edFT" + uniqueName));
  FPopupMenu->setObjectName(QString::fromStdString("pmu" + uniqueName));
  setLineWrapMode(QTextEdit::WidgetWidth);
  // Without scroll bars, long text becomes visible by the panel following OnHeightRequest.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab moves to the next control, so a tab character is entered with Ctrl+T.
  setTabChangesFocus(true);
  setFrameStyle(QFrame::NoFrame);
  setMinimumHeight(ValueEditorScaled(kFreeTextMinimumHeight));
  const bool consolas = QFontDatabase::families().contains(QString::fromLatin1(kFreeTextFont));
  QFont font(QString::fromLatin1(consolas ? kFreeTextFont : kFreeTextFallbackFont));
  font.setStyleHint(QFont::Monospace);
  font.setPointSize(kFreeTextFontPoints);
  SetWritingFont(font);
  setFont(font);
  FShortcuts = [](const std::string& word, std::string& text) {
    return ReportShortcuts()->ReplaceShortcutText(word, text);
  };
  connect(document(), &QTextDocument::contentsChanged, this, [this] { ContentChanged(); });
  DropPageMargins();
  // The spelling module is given this editor's address; the destructor takes it back.
  TdmAddictSpell::Singleton().AddLiveControl(this);
  RebuildMenu();
}

TFreeTextEditor::~TFreeTextEditor() { TdmAddictSpell::Singleton().RemoveLiveControl(this); }

void TFreeTextEditor::ContentChanged() {
  // Marks of the live spelling change formats only; a change counts when the text changed.
  const QString text = toPlainText();
  // Comparing with the last text filters out changes of format alone. MachineChange then separates
  // the panel's and rules' texts from the user's.
  if (text != FLastText) {
    FLastText = text;
    if (!FModel.MachineChange) {
      FModel.EditorChanged();
      if (OnUserChange) OnUserChange();
    }
  }
  // Checked after format changes too, since bold text can wrap differently. The new height is
  // stored before the request, so a change arising from the resize doesn't repeat it.
  const int needed = NeededHeight();
  if (needed != FLastHeight) {
    FLastHeight = needed;
    if (OnHeightRequest) OnHeightRequest(needed);
  }
}

void TFreeTextEditor::DropPageMargins() {
  QTextFrameFormat root = document()->rootFrame()->frameFormat();
  root.setLeftMargin(0);
  root.setRightMargin(0);
  document()->rootFrame()->setFrameFormat(root);
  document()->setDocumentMargin(2);
}

void TFreeTextEditor::Clear() {
  TWPHL7RichEdit::Clear();
  // The margins belong to the root frame's format, which emptying the document can reset, so they
  // are set again.
  DropPageMargins();
}

int TFreeTextEditor::NeededHeight() const {
  // Laid out for the width the editor has now (the layout is lazy until the editor is shown).
  if (viewport()->width() > 0) document()->setTextWidth(viewport()->width());
  // At scale 1 a document 19 high gives the minimum of 21, and one 55 high gives 55, as the editor
  // has no frame.
  const int height = static_cast<int>(document()->size().height()) + 2 * frameWidth();
  return std::max(height, ValueEditorScaled(kFreeTextMinimumHeight));
}

void TFreeTextEditor::SetTextByPanel(const std::string& hl7Text) {
  // The change signal runs inside the call, so the flag covers it. It is a plain flag, not a
  // count: this method or ClearByPanel, called within another machine change, would end that
  // change early.
  FModel.MachineChange = true;
  SetHL7FreeText(hl7Text);
  FModel.MachineChange = false;
}

void TFreeTextEditor::ClearByPanel() {
  FModel.MachineChange = true;
  Clear();
  FModel.MachineChange = false;
}

void TFreeTextEditor::ReceiveText(const std::string& text, bool hasInitializeRule) {
  // The model decides whether the text is shown; what is shown is its OriginalText, not the
  // argument.
  if (FModel.ReceivedText(text, hasInitializeRule)) SetTextByPanel(FModel.OriginalText);
  RebuildMenu();
  // Reset last, so that received text leaves the editor counted as not edited by the user.
  FModel.UserEdited = false;
}

void TFreeTextEditor::RuleText(const std::string& text) {
  FModel.MachineChange = true;
  // The model must get the present content before Clear empties the editor.
  FModel.RuleReplaces(CompleteContent());
  Clear();
  SetHL7FreeText(RuleTextToHL7(text));
  FModel.MachineChange = false;
  RebuildMenu();
}

std::string TFreeTextEditor::CompleteContent() const { return toHtml().toStdString(); }

void TFreeTextEditor::LoadCompleteContent(const std::string& content) {
  setHtml(QString::fromStdString(content));
}

bool TFreeTextEditor::RunMenuItem(const std::string& caption) {
  for (QAction* action : FPopupMenu->actions())
    if (action->text().toStdString() == caption) {
      // The method returns straight after the trigger, so no further action is touched if the
      // handler leads to the menu being rebuilt.
      action->trigger();
      return true;
    }
  return false;
}

void TFreeTextEditor::RebuildMenu() {
  FPopupMenu->clear();
  for (const std::string& item : FModel.MenuItems) {
    QAction* action = FPopupMenu->addAction(QString::fromStdString(item));
    if (item == kMenuClear) {
      // The menu's handlers don't set MachineChange, so clearing and reverting count as the user's
      // changes. They read the model's texts when triggered, not when the menu is built.
      connect(action, &QAction::triggered, this, [this] { Clear(); });
    } else if (item == kMenuRevertOriginal) {
      connect(action, &QAction::triggered, this, [this] {
        Clear();
        SetHL7FreeText(FModel.OriginalText);
      });
    } else if (item == kMenuRevertUser) {
      connect(action, &QAction::triggered, this, [this] {
        Clear();
        LoadCompleteContent(FModel.UserLastText);
      });
    }
  }
}

void TFreeTextEditor::contextMenuEvent(QContextMenuEvent* event) {
  FPopupMenu->popup(event->globalPos());
}

void TFreeTextEditor::focusInEvent(QFocusEvent* event) {
  setStyleSheet(QStringLiteral("background-color: #FFFFE0"));
  TWPHL7RichEdit::focusInEvent(event);
}

void TFreeTextEditor::focusOutEvent(QFocusEvent* event) {
  setStyleSheet(QString());
  TWPHL7RichEdit::focusOutEvent(event);
}

bool TFreeTextEditor::CompleteWord() {
  QTextCursor cursor = textCursor();
  if (cursor.hasSelection() || !FShortcuts) return false;
  const QTextBlock block = cursor.block();
  const QString line = block.text();
  const int end = cursor.positionInBlock();
  int start = end;
  while (start > 0 && line[start - 1].isLetterOrNumber()) --start;
  if (start == end) return false;
  const std::string word = line.mid(start, end - start).toStdString();
  // The word is selected in a local cursor, so the user's cursor stays put and a failed look-up
  // changes nothing. With "see bp1" and the cursor at the end, start is 4, end is 7 and the word
  // is "bp1".
  cursor.setPosition(block.position() + start);
  cursor.setPosition(block.position() + end, QTextCursor::KeepAnchor);
  std::string expansion;
  if (!FShortcuts(word, expansion)) return false;
  std::string text;
  // CR and CR LF both become one line feed, so "a\r\nb\rc" gives three lines.
  for (std::size_t i = 0; i < expansion.size(); ++i) {
    if (expansion[i] == '\r') {
      text += '\n';
      if (i + 1 < expansion.size() && expansion[i + 1] == '\n') ++i;
    } else {
      text += expansion[i];
    }
  }
  // The expansion takes over the word's format, so a bold word expands in bold.
  const QTextCharFormat format = cursor.charFormat();
  cursor.insertText(QString::fromStdString(text), format);
  return true;
}

void TFreeTextEditor::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    switch (event->key()) {
      case Qt::Key_B: {
        QTextCharFormat format;
        format.setFontWeight(fontWeight() == QFont::Bold ? QFont::Normal : QFont::Bold);
        mergeCurrentCharFormat(format);
        setFontWeight(format.fontWeight());
        return;
      }
      case Qt::Key_S:
        TdmAddictSpell::Singleton().Check(this, TSpellCheckType::ctAll);
        return;
      case Qt::Key_T:
        insertPlainText(QStringLiteral("\t"));
        return;
      default:
        break;
    }
  }
  const QString typed = event->text();
  // The character goes in first; the look-up below steps back over it. An apostrophe starts no
  // look-up.
  TWPHL7RichEdit::keyPressEvent(event);
  const bool wordEnd = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                       (typed.size() == 1 && !typed[0].isLetterOrNumber() && typed[0] != '\'' &&
                        typed[0].isPrint());
  if (!wordEnd) return;
  // The word before the character just typed.
  QTextCursor cursor = textCursor();
  const int after = cursor.position();
  // After "bp " the cursor stands at 3 and steps back to 2, where CompleteWord finds "bp". After
  // Return the step leads back to the end of the previous paragraph.
  cursor.movePosition(QTextCursor::PreviousCharacter);
  setTextCursor(cursor);
  const bool replaced = CompleteWord();
  cursor = textCursor();
  if (replaced) {
    // The expansion has shifted the text, so the old position no longer fits: with 14 characters
    // in place of "bp" the cursor stands at 14 and moves past the space to 15.
    cursor.movePosition(QTextCursor::NextCharacter);
  } else {
    cursor.setPosition(after);
  }
  setTextCursor(cursor);
}

}  // namespace halyard
