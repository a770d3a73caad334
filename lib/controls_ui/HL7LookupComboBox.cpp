/*
 * Shows the rows of one HL7 table as combo entries and turns the choice back into a code for the
 * bound field. A fill reads "code=description" lines into FList and records in FEntryLines which
 * line each entry shows, so look-ups by code work on lines and selections work on entries. The
 * fill runs at once, or after a background request whose end arrives in RecieveEvent. A code set
 * before then waits in FHL7Code. Saving and validating do nothing until FChanged is set, and
 * loading the field resets it.
 */
#include "controls_ui/HL7LookupComboBox.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QListView>
#include <algorithm>
#include <set>

#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "core/ebSubNotify.h"
#include "ebobj/ebTransportServices.h"
#include "editing/HL7EditingModel.h"
#include "editing/HL7FieldLink.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7client/caches/DLookupTables.h"
#include "hl7client/lookups/DThreadedLookup.h"

namespace halyard {
namespace {

constexpr const char* kLookupComboClass = "THL7LookupComboBox";
constexpr const char* kLookupComboMailLocation = "THL7LookupComboBox.GetHL7Code";

// The unmatched texts already mailed in this run, per control name: a save runs on every
// change, so without this one typed text would send a mail per keystroke and read.
std::set<std::string>& LookupComboMailedTexts() {
  static std::set<std::string> mailed;
  return mailed;
}

// Takes the control's subscriber off the look-up broker's list.
template <class TSubscriber>
void UnregisterFromBroker(const TSubscriber& subscriber) {
  try {
    GetThreadedLookup()->UnregisterObject(subscriber);
  } catch (const Exception&) {
    // No broker (never asked, or already gone at shut-down): nothing can reach this control.
  }
}

}  // namespace

THL7LookupComboBox::THL7LookupComboBox(QWidget* parent)
    : QComboBox(parent),
      THL7ControlBinding(*this, {THL7DataType::dtHL7ST, THL7DataType::dtHL7IS,
                                 THL7DataType::dtHL7ID, THL7DataType::dtHL7CE}) {
  setEditable(false);
  // The handler holds a bare `this`, so the destructor has to detach it with RemoveEvent.
  FSubscriber = TSubscriber::CreateForEvent(
      [this](const std::string&, ISignalServer&) { RecieveEvent(); });
  // Qt emits `activated` for the user's choices only, so filling the list or calling SetHL7Code
  // does not mark the field as changed.
  connect(this, qOverload<int>(&QComboBox::activated), this, [this] { Changed(true); });
}

THL7LookupComboBox::~THL7LookupComboBox() {
  if (FAskedInBackground)
    RunWithoutRaising(kLookupComboClass, [&] { UnregisterFromBroker(FSubscriber); });
  FSubscriber->RemoveEvent();
}

void THL7LookupComboBox::SetHL7Table(std::int32_t value) {
  FHL7Table = value;
  LoadTable();
}

void THL7LookupComboBox::SetSynchronousLoad(bool value) {
  FSynchronousLoad = value;
  // If a background answer is still due after this fill, RecieveEvent finds FList filled and
  // leaves the selection alone.
  if (value && FList.Count() == 0 && FHL7Table != 0) FillList();
}

void THL7LookupComboBox::LoadTable() {
  if (FHL7Table == 0) return;
  if (FSynchronousLoad) {
    FillList();
    return;
  }
  // Set before the request, so the destructor unregisters the subscriber even when the call
  // raises.
  FAskedInBackground = true;
  GetThreadedLookup()->RetrieveHL7LookupinThread(FSubscriber, FHL7Table);
}

void THL7LookupComboBox::RecieveEvent() {
  if (FList.Count() != 0) return;
  FillList();
  SetHL7Code(FHL7Code);
}

void THL7LookupComboBox::ReadTable(TStringList& list) {
  GetHL7TableLookup()->HL7Table(std::to_string(FHL7Table), false, list);
}

void THL7LookupComboBox::FilterList(TStringList&) {}

// Rebuilds FList, the entries and FEntryLines together; they must stay in step, because HL7Code
// and SetHL7Code translate between entry and line through FEntryLines.
void THL7LookupComboBox::FillList() {
  FList.Clear();
  clear();
  ReadTable(FList);
  FilterList(FList);
  // Added after FilterList, so a filter sees table rows only. HL7Code reads this entry's " " as no
  // code.
  if (FAllowBlankItem) FList.Insert(0, " ");
  QStringList texts;
  texts.reserve(FList.Count());
  FEntryLines.clear();
  FEntryLines.reserve(static_cast<std::size_t>(FList.Count()));
  std::set<QString> seen;
  qsizetype widest = -1;
  for (int line = 0; line < FList.Count(); ++line) {
    QString text = QString::fromStdString(FList.ValueFromIndex(line));
    if (FDisplayHL7Code)
      text += QStringLiteral(" [") + QString::fromStdString(FList.Names(line)) +
              QStringLiteral("]");
    if (!FAllowDuplicates && !seen.insert(text).second) continue;
    if (widest < 0 || text.size() > texts[widest].size()) widest = texts.size();
    texts.push_back(std::move(text));
    FEntryLines.push_back(line);
  }
  // One insertion for the whole table: item by item costs a model update per row.
  addItems(texts);
  // Qt selects the first entry when items go into an empty combo; without this reset an unanswered
  // field would show a value.
  setCurrentIndex(-1);
  const int wanted =
      widest < 0 ? 0 : QFontMetrics(font()).horizontalAdvance(texts[widest]) + 24;
  // Widens only the drop-down list; the combo keeps its own width.
  if (wanted > width()) view()->setMinimumWidth(wanted);
}

int THL7LookupComboBox::EntryOfLine(int line) const {
  const auto found = std::find(FEntryLines.begin(), FEntryLines.end(), line);
  return found == FEntryLines.end() ? -1 : static_cast<int>(found - FEntryLines.begin());
}

// The result indexes FList, not the entries, so it has to pass through EntryOfLine before it can
// select anything.
int THL7LookupComboBox::IndexOfHL7Code(const std::string& code) const {
  for (int line = 0; line < FList.Count(); ++line)
    if (FList.Names(line) == code) return line;
  return -1;
}

void THL7LookupComboBox::SetHL7Code(const std::string& value) {
  // Kept even when nothing matches, since RecieveEvent applies it again once the table is there.
  FHL7Code = value;
  QString text;
  if (FList.Count() != 0 && !value.empty()) {
    const int line = IndexOfHL7Code(value);
    if (line >= 0) {
      setCurrentIndex(EntryOfLine(line));
      return;
    }
    // A value that is no code is tried as a shown text next, so "Yes" still selects the entry
    // reading "Yes".
    text = QString::fromStdString(value);
  }
  if (!isEditable()) {
    setCurrentIndex(text.isEmpty() ? -1 : findText(text, Qt::MatchExactly));
    return;
  }
  const int entry = text.isEmpty() ? -1 : findText(text, Qt::MatchExactly);
  setCurrentIndex(entry);
  // Must follow setCurrentIndex, which overwrites the edit line. With no table loaded `text` is
  // empty and the raw value is shown: "B" appears as "B" until the list arrives.
  if (entry < 0) setEditText(text.isEmpty() ? QString::fromStdString(value) : text);
}

std::string THL7LookupComboBox::HL7Code() {
  const std::string text = currentText().toStdString();
  if (text.empty() || text == " ") return "";
  if (FList.Count() == 0) return text;
  int entry = currentIndex();
  // Typed text selects the entry it names, as the drop-down would.
  if (isEditable() && (entry < 0 || itemText(entry) != currentText()))
    entry = findText(currentText(), Qt::MatchExactly);
  try {
    const int index = entry >= 0 && entry < static_cast<int>(FEntryLines.size())
                          ? FEntryLines[static_cast<std::size_t>(entry)]
                          : -1;
    FList.Get(index);  // raises for no entry, which is what gets reported
    return FList.Names(index);
  } catch (const Exception& e) {
    ReportUnknownText(text, e);
    // The text stands in for the code, so what the user typed is still saved.
    return text;
  }
}

void THL7LookupComboBox::ReportUnknownText(const std::string& text, const Exception& failure) {
  const std::string name = objectName().toStdString();
  const std::string body = Format(kLookupCodeNotFoundBody, {kLookupComboClass, name, text});
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(2, kLookupComboMailLocation, body);
  // The log gets a line each time, the mail goes once. The line break in the key keeps name "a"
  // with text "bc" apart from "ab" with "c". The key is stored before sending, so a failed mail is
  // not tried again in this run.
  if (!LookupComboMailedTexts().insert(name + '\n' + text).second) return;
  const std::string subject =
      Format(kLookupCodeNotFoundSubject, {text, failure.ClassName(), failure.Message()});
  try {
    if (TRef<IEMailSender> mail = EMailSender())
      mail->SendAdminMessage(body, "", subject, nullptr, false, "");
  } catch (const Exception& e) {
    if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, kLookupComboMailLocation, false);
  }
}

void THL7LookupComboBox::WriteToCE(const TRef<IHL7CE>& ce) {
  const std::string code = HL7Code();
  ce->SetIdentifier(code);
  if (code.empty()) return;
  // The loaded lines are the table service's rows, so its coding details are read from them.
  const int line = IndexOfHL7Code(code);
  if (line < 0) {
    // No row has this code, so it serves as its own description under "L", HL7's mark for a local
    // code.
    ce->SetText(code);
    ce->SetNameOfCodingSystem("L");
    return;
  }
  std::string table = std::to_string(FHL7Table);
  // Table 1 becomes "0001" and gives "HL70001"; numbers of four or more digits stay as they are.
  if (table.size() < 4) table.insert(0, 4 - table.size(), '0');
  ce->SetText(FList.ValueFromIndex(line));
  ce->SetNameOfCodingSystem("HL7" + table);
}

void THL7LookupComboBox::DoHL7Load() {
  std::string text;
  TRef<IInterface> value = FHL7FieldLink->GetModelValue();
  if (TRef<IHL7CE> ce = Supports<IHL7CE>(value)) {
    text = ce->GetIdentifier();
  } else if (TRef<IHL7SimpleTypes> simple = Supports<IHL7SimpleTypes>(value)) {
    text = simple->GetSimpleTypeValue(false);
  }
  if (THL7EditingModel* model = GetHL7Model())
    if (FHL7Load) FHL7Load(this, model, text);
  // Removes text typed for the previous value before the loaded code is applied.
  if (isEditable()) setEditText(QString());
  SetHL7Code(text);
  // Loading is no edit; with the flag left set, DoHL7Save would write the value straight back.
  FChanged = false;
}

void THL7LookupComboBox::DoHL7Save() {
  if (!FChanged || !GetHL7Model()) return;
  const std::string code = HL7Code();
  // A coded field takes the code and the visible text in its own CE object; other types store the
  // code alone.
  if (TRef<IHL7CE> ce = Supports<IHL7CE>(FHL7FieldLink->GetModelValue())) {
    ce->SetIdentifier(code);
    ce->SetText(currentText().toStdString());
    StoreValue(ce, code);
    return;
  }
  StoreText(code);
}

void THL7LookupComboBox::DoHL7Validation() {
  if (FChanged && GetHL7Model()) Validate(currentText().toStdString());
}

void THL7LookupComboBox::keyPressEvent(QKeyEvent* event) {
  // The base class goes first, so a full stop it puts into the edit line is wiped by the clearing
  // below.
  QComboBox::keyPressEvent(event);
  if (event->text() != QStringLiteral(".")) return;
  SetHL7Code("");
  setCurrentIndex(-1);
  if (isEditable()) setEditText(QString());
  // Clearing from code emits no `activated`, so the flag is set and the save run by hand.
  FChanged = true;
  DoHL7Save();
  event->accept();
}

}  // namespace halyard
