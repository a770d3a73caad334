// The editor pages of the development environment: making, loading, saving and closing them,
// and the file and edit commands on them.
#include "gello_ui/ide/GelloIDETabs.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTextBlock>

#include "gello_ui/editor/GelloMemo.h"
#include "gello_ui/ide/ebGelloIDETabSheet.h"
#include "platform/AtomicFile.h"
#include "ui/PlainText.h"
#include "core/Exception.h"

namespace halyard {
namespace {

std::string ExpandGelloFileName(const std::string& fileName) {
  if (fileName.empty()) return fileName;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(fileName, error);
  return error ? fileName : absolute.lexically_normal().string();
}

bool GelloFileExists(const std::string& fileName) {
  std::error_code error;
  return !fileName.empty() && std::filesystem::is_regular_file(fileName, error);
}

// The file's text: UTF-8 (a byte-order mark dropped); bytes that are not UTF-8 are read as
// Latin-1, so that no character of an older file is lost.
QString ReadGelloFileText(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open file \"" + fileName + "\"");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString text = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (decoder.hasError()) text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return text;
}

}  // namespace

TGelloIDETabs::TGelloIDETabs(IGelloTabHost& host) : FHost(host) {}

TGelloIDETabs::~TGelloIDETabs() = default;

int TGelloIDETabs::Count() const { return FHost.PageControl()->count(); }

TGelloTabSheet* TGelloIDETabs::Memos(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return qobject_cast<TGelloTabSheet*>(FHost.PageControl()->widget(index));
}

TGelloTabSheet* TGelloIDETabs::Current() const {
  return qobject_cast<TGelloTabSheet*>(FHost.PageControl()->currentWidget());
}

void TGelloIDETabs::SetCurrent(TGelloTabSheet* tab) {
  if (tab) FHost.PageControl()->setCurrentWidget(tab);
}

int TGelloIDETabs::IndexOf(TGelloTabSheet* tab) const { return FHost.PageControl()->indexOf(tab); }

TGelloTabSheet* TGelloIDETabs::FindModule(const std::string& uri) const {
  if (uri.empty()) return Current();
  for (int i = 0; i < Count(); ++i)
    if (TGelloTabSheet* tab = Memos(i); tab && tab->ModuleURI() == uri) return tab;
  return nullptr;
}

TGelloTabSheet* TGelloIDETabs::MakeTab(bool pascal, bool readOnly) {
  QTabWidget* pages = FHost.PageControl();
  auto* tab = new TGelloTabSheet(pages);
  auto* memo = new TGelloMemo(tab);
  if (pascal) memo->SetSyntax(TGelloSyntax::Pascal);
  memo->setReadOnly(readOnly);
  tab->SetMemo(memo);
  tab->SetOnError([this](const std::string& message) { FHost.ShowError(message); });
  QObject::connect(tab, &TGelloTabSheet::captionChanged, pages, [pages, tab] {
    const int index = pages->indexOf(tab);
    if (index < 0) return;
    pages->setTabText(index, QString::fromStdString(tab->Caption()));
    pages->setTabToolTip(index, AsPlainText(QString::fromStdString(tab->Hint())));
  });
  return tab;
}


void TGelloIDETabs::SetUpCompiler(TGelloTabSheet* tab, const TRef<IRTTIGlobals>& baseGlobals,
                                  const TRef<IRTTIPackageManager>& packageManager) {
  Gello_rev2a_norwYaccClass* yacc = tab->GelloYacc();
  if (!yacc) return;
  yacc->SetMessages(FHost.ErrorMessages());
  yacc->SetOnCompilerStatus(FHost.StatusHandler());
  yacc->SetBaseGlobals(baseGlobals);
  yacc->SetPackageManager(packageManager);
  yacc->SetDefaultModelName(FHost.DefaultModelName());
}

namespace {

void AddGelloPage(QTabWidget* pages, TGelloTabSheet* tab) {
  const int index = pages->addTab(tab, QString::fromStdString(tab->Caption()));
  pages->setTabToolTip(index, AsPlainText(QString::fromStdString(tab->Hint())));
  pages->setCurrentIndex(index);
}

}  // namespace

TGelloTabSheet* TGelloIDETabs::NewMemo(const std::string& name, bool compileAfterLoad) {
  const std::string fileName = ExpandGelloFileName(name);
  // Only the exact lower-case extension is Pascal.
  const bool pascal = std::filesystem::path(fileName).extension().string() == ".pas";
  TGelloTabSheet* tab = MakeTab(pascal, false);
  tab->SetModuleURI(fileName);
  AddGelloPage(FHost.PageControl(), tab);
  if (fileName.empty()) FHost.DropIDEPackageManager();
  SetUpCompiler(tab, FHost.BaseGlobals(), FHost.IDEPackageManager());
  if (Gello_rev2a_norwYaccClass* yacc = tab->GelloYacc()) yacc->Initialize();
  TGelloMemo* memo = tab->Memo();
  if (fileName.empty()) {
    tab->SetCaption(kNewFileCaption);
    FHost.HideMessagesAndOutput();
  } else if (GelloFileExists(fileName)) {
    if (Gello_rev2a_norwYaccClass* yacc = tab->GelloYacc()) yacc->SetModuleURI(fileName);
    memo->setPlainText(ReadGelloFileText(fileName));
    tab->SetModified(false);
    if (compileAfterLoad) FHost.CompileCurrent();
  }
  memo->setFocus();
  FHost.ActivateMemo(tab->RootModule() == nullptr);
  return tab;
}

TGelloTabSheet* TGelloIDETabs::NewEmbeddedMemo(const TRef<IGelloEditorContext>& editorContext,
                                               const TRef<IRTTIClassInstance>& contextData,
                                               const TRef<IRTTIGlobals>& baseGlobals, bool doCompile,
                                               const TRef<IRTTIPackageManager>& packageManager) {
  TGelloTabSheet* tab = MakeTab(false, editorContext && editorContext->GetReadOnly());
  tab->SetEditorContext(editorContext);
  TStringList* source = editorContext ? editorContext->GetGelloSource() : nullptr;
  const bool hasText = source && !source->Text().empty();
  if (editorContext && (!editorContext->GetContextID().empty() || hasText))
    tab->SetCaption(editorContext->GetShortContext());
  else
    tab->SetCaption(kEmptyContextCaption);
  AddGelloPage(FHost.PageControl(), tab);
  SetUpCompiler(tab, baseGlobals, packageManager ? packageManager : FHost.IDEPackageManager());
  tab->SetTestData(contextData);
  tab->SetDataExplorerRoot(contextData);
  if (Gello_rev2a_norwYaccClass* yacc = tab->GelloYacc()) {
    if (contextData) yacc->SetDefaultContext(contextData->GetInstanceType());
    yacc->Initialize();
    yacc->SetModuleURI(tab->EmbeddedID());
  }
  TGelloMemo* memo = tab->Memo();
  if (hasText) {
    memo->setPlainText(QString::fromStdString(source->Text()));
    tab->SetModified(false);
    if (doCompile) FHost.CompileEmbedded();
  } else {
    FHost.HideMessagesAndOutput();
  }
  if (memo->focusPolicy() != Qt::NoFocus && memo->isEnabled()) memo->setFocus();
  FHost.AddDebugFilterEntry(tab->EmbeddedID());
  FHost.ActivateMemo(tab->RootModule() == nullptr);
  return tab;
}

bool TGelloIDETabs::OpenFile(const std::string& name, bool compileAfterLoad) {
  const std::string fileName = ExpandGelloFileName(name);
  if (TGelloTabSheet* open = fileName.empty() ? nullptr : FindModule(fileName)) {
    SetCurrent(open);
    FHost.ActivateMemo(true);
    return true;
  }
  // A missing file changes nothing, not even the untouched new page.
  if (!GelloFileExists(fileName)) return false;
  CloseEmptyMemo();
  NewMemo(fileName, compileAfterLoad);
  FHost.AddRecentFile(fileName, false);
  return true;
}

std::string TGelloIDETabs::SaveQuestion(const std::string& uri) {
  return "Save changes to file " + uri + "?";
}

bool TGelloIDETabs::QuerySaveMemo(TGelloTabSheet* tab) {
  if (!tab || !tab->Modified()) return true;
  SetCurrent(tab);
  switch (FHost.AskSave(kSaveFileCaption, SaveQuestion(tab->ModuleURI()))) {
    case TGelloSaveAnswer::Cancel:
      return false;
    case TGelloSaveAnswer::Yes:
      // A save that did not happen (failed, or its file dialog cancelled) keeps the page, so
      // the text the user wanted kept is not thrown away.
      return Save() && !tab->Modified();
    case TGelloSaveAnswer::No:
      return true;
  }
  return true;
}

bool TGelloIDETabs::CloseMemo(bool force) {
  TGelloTabSheet* tab = Current();
  if (!tab) return false;
  if (!force && !QuerySaveMemo(tab)) return false;
  for (int i = 0; i < Count(); ++i)
    if (TGelloTabSheet* other = Memos(i)) other->Detach(tab);
  FHost.ClearExplorerRoots();
  if (tab->IsEmbedded()) FHost.RemoveDebugFilterEntry(tab->EmbeddedID());
  QTabWidget* pages = FHost.PageControl();
  const int index = pages->indexOf(tab);
  pages->removeTab(index);
  delete tab;
  if (pages->count() > 0) pages->setCurrentIndex(std::min(index, pages->count() - 1));
  return true;
}

void TGelloIDETabs::CloseEmptyMemo() {
  TGelloTabSheet* tab = Current();
  if (!tab) return;
  if (tab->ModuleURI().empty() && tab->EmbeddedID().empty() && !tab->Modified()) Close();
}

bool TGelloIDETabs::CloseAll() {
  bool closedAll = true;
  for (int i = Count() - 1; i >= 0; --i) {
    TGelloTabSheet* tab = Memos(i);
    SetCurrent(tab);
    if (!QuerySaveMemo(tab)) {
      closedAll = false;
      break;
    }
    CloseMemo(true);
  }
  FHost.RefreshExplorers();
  return closedAll;
}

void TGelloIDETabs::ResetData() {
  for (int i = 0; i < Count(); ++i)
    if (TGelloTabSheet* tab = Memos(i)) tab->ResetData();
  FHost.RefreshExplorers();
}

bool TGelloIDETabs::SaveCurrentToFile(const std::string& fileName) {
  TGelloTabSheet* tab = Current();
  if (!tab) return false;
  try {
    const std::string text = tab->GetSourceCode();
    TAtomicFileWriter writer(fileName);
    writer.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    writer.Commit();
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    FHost.ShowError(std::string(kUnableToSaveFile) + e.what());
    return false;
  }
  FHost.AddRecentFile(fileName, false);
  tab->SetModified(false);
  return true;
}

void TGelloIDETabs::New() { NewMemo(std::string(), true); }

void TGelloIDETabs::Open() {
  TGelloTabSheet* before = Current();
  const TRef<IRTTIClassInstance> testData = before ? before->TestData() : nullptr;
  std::string fileName;
  if (!FHost.AskOpenFileName(kOpenGelloTitle, fileName)) return;
  OpenFile(fileName, true);
  if (FHost.EmbeddedMode())
    if (TGelloTabSheet* now = Current()) now->SetTestData(testData);
}

bool TGelloIDETabs::Save() {
  TGelloTabSheet* tab = Current();
  if (!tab) return false;
  if (tab->IsEmbedded()) return tab->SaveEmbedded();
  if (!tab->ModuleURI().empty()) return SaveCurrentToFile(tab->ModuleURI());
  return SaveAs();
}

bool TGelloIDETabs::SaveAs() {
  TGelloTabSheet* tab = Current();
  if (!tab) return false;
  std::string fileName = tab->ModuleURI();
  if (!FHost.AskSaveFileName(fileName) || fileName.empty()) return false;
  tab->SetModuleURI(fileName);
  tab->Reset();
  return SaveCurrentToFile(fileName);
}

void TGelloIDETabs::NewUnlessEmpty() {
  TGelloTabSheet* tab = Current();
  if (!tab || !tab->isEmpty()) New();
}

bool TGelloIDETabs::ExportToHTML() {
  TGelloTabSheet* tab = Current();
  if (!tab || !tab->Memo()) return false;
  const std::string html = SyntaxHtml(tab->Memo()->toPlainText(), tab->Memo()->Syntax());
  QApplication::clipboard()->setText(QString::fromStdString(html));
  return true;
}

std::string TGelloIDETabs::WordBeforeCaret(const TGelloMemo& memo) {
  const QTextCursor cursor = memo.textCursor();
  const QString line = cursor.block().text();
  const int end = cursor.positionInBlock();
  int start = end;
  while (start > 0 && (line[start - 1].isLetterOrNumber() || line[start - 1] == QLatin1Char('_'))) --start;
  return line.mid(start, end - start).toStdString();
}

bool TGelloIDETabs::OpenFileAtCursor() {
  TGelloTabSheet* tab = Current();
  if (!tab || !tab->Memo()) return false;
  const std::string name = WordBeforeCaret(*tab->Memo());
  TRef<IRTTIPackageManager> manager = FHost.IDEPackageManager();
  if (name.empty() || !manager) return false;
  const std::string location = manager->FindPackageFile(name);
  if (location.empty()) return false;
  FHost.OpenModule(location);
  return true;
}

bool TGelloIDETabs::ShowSourceLocation(const std::string& moduleURI, int line) {
  TGelloTabSheet* tab = moduleURI.empty() ? nullptr : FindModule(moduleURI);
  if (!tab || !tab->Memo()) return false;
  SetCurrent(tab);
  tab->Memo()->GotoLine(line - 1, 0);
  tab->Memo()->SetLineMarker(line - 1);
  return true;
}

TGelloMemo* TGelloIDETabs::FocusedMemo() const {
  TGelloTabSheet* tab = Current();
  TGelloMemo* memo = tab ? tab->Memo() : nullptr;
  return memo && memo->hasFocus() ? memo : nullptr;
}

bool TGelloIDETabs::Copy() {
  QListWidget* list = FHost.MessagesList();
  if (list && list->hasFocus()) {
    QString text;
    for (int row = 0; row < list->count(); ++row)
      if (list->item(row)->isSelected()) text += list->item(row)->text() + QLatin1Char('\n');
    QApplication::clipboard()->setText(text);
    return true;
  }
  if (TGelloMemo* memo = FocusedMemo()) {
    memo->copy();
    return true;
  }
  return false;
}

void TGelloIDETabs::Cut() {
  if (TGelloMemo* memo = FocusedMemo()) memo->cut();
}

void TGelloIDETabs::Paste() {
  if (TGelloMemo* memo = FocusedMemo()) memo->paste();
}

void TGelloIDETabs::Delete() {
  if (TGelloMemo* memo = FocusedMemo()) memo->textCursor().removeSelectedText();
}

void TGelloIDETabs::Undo() {
  if (TGelloMemo* memo = FocusedMemo()) memo->undo();
}

void TGelloIDETabs::Redo() {
  if (TGelloMemo* memo = FocusedMemo()) memo->redo();
}

}  // namespace halyard
