// The editor page: naming, the parser and machine it holds, debug information by address and
// line, gutter marks and the editor context's events.
#include "gello_ui/ide/ebGelloIDETabSheet.h"

#include <filesystem>

#include <QMessageBox>
#include <QVBoxLayout>

#include "core/Exception.h"
#include "core/ebLogIntf.h"
#include "gello_ui/editor/GelloMemo.h"
#include "rtti/model/RTTIElementIntf.h"
#include "rtti/model/RttiSupport.h"
#include "ui/PlainText.h"

namespace halyard {

// The page starts with its own parser, set to build a parse tree, and FParser points to that same
// parser until SetParser changes it. There is no editor yet: SetMemo puts one into the layout
// later, which is why the methods that use FMemo check it first.
TGelloTabSheet::TGelloTabSheet(QWidget* owner) : QWidget(owner) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FDefaultParser = CreateGelloParser();
  if (Gello_rev2a_norwYaccClass* yacc = FDefaultParser->GetGelloYacc()) yacc->SetBuildParseTree(true);
  FParser = FDefaultParser;
}

TGelloTabSheet::~TGelloTabSheet() {
  try {
    // The context hears of the close first, while the page still has its data and machine, because
    // the closed event receives this page.
    DoGelloClosed();
  } catch (...) {
    // A context that fails to hear of the close must not stop the page going.
  }
  // Clear without setting the grammar object up again for a compilation that never comes.
  ResetData();
  FVars = nullptr;
  Fvm = nullptr;
}

std::string TGelloTabSheet::GetSourceCode() { return FMemo ? FMemo->Text() : std::string(); }

bool TGelloTabSheet::GetModified() { return FMemo && FMemo->document()->isModified(); }

void TGelloTabSheet::SetModified(bool value) {
  if (FMemo) FMemo->document()->setModified(value);
}

std::string TGelloTabSheet::GetPackageName() {
  // A rule's declarations go to the main scope, which names no package of the text.
  Gello_rev2a_norwYaccClass* yacc = GelloYacc();
  if (!yacc || !yacc->IsPackage() || !yacc->PackageScope()) return {};
  return yacc->PackageScope()->GetName();
}

// The URI is passed to the parser in use and also gives the folder, hint and caption.
// "models/rules/a.gello" gives the folder "models/rules/" and the caption "a.gello"; a name
// without a folder leaves FFilePath empty.
void TGelloTabSheet::SetModuleURI(const std::string& value) {
  FModuleURI = value;
  if (FParser) FParser->SetModuleURI(value);
  const std::filesystem::path path(value);
  // A root path is its own parent, so the comparison keeps it from being taken as a folder above
  // itself.
  FFilePath = path.has_parent_path() && path.parent_path() != path
                  ? path.parent_path().string() + "/"
                  : std::string();
  if (value.empty()) FFilePath.clear();
  FHint = value;
  setToolTip(QString());  // the page's hint is the URI, shown by the page control only
  SetCaption(ShortName());
}

// Everything after the last slash; a URI ending in a slash gives an empty name, and one without a
// slash is returned whole.
std::string TGelloTabSheet::ShortName() const {
  const std::size_t slash = FModuleURI.find_last_of('/');
  return slash == std::string::npos ? FModuleURI : FModuleURI.substr(slash + 1);
}

void TGelloTabSheet::SetCaption(const std::string& value) {
  FCaption = value;
  emit captionChanged();
}

void TGelloTabSheet::SetMemo(TGelloMemo* memo) {
  if (FMemo == memo) return;
  FMemo = memo;
  if (memo) {
    // As a child of the page the editor is deleted along with it by Qt.
    memo->setParent(this);
    layout()->addWidget(memo);
  }
}

void TGelloTabSheet::SetEditorContext(const TRef<IGelloEditorContext>& value) {
  FEditorContext = value;
  // Clearing the context leaves the module URI and caption as they were.
  if (value) SetModuleURI(value->GetContextID());
}

std::string TGelloTabSheet::EmbeddedID() {
  return FEditorContext ? FEditorContext->GetContextID() : std::string();
}

TStringList* TGelloTabSheet::EmbeddedSource() {
  return FEditorContext ? FEditorContext->GetGelloSource() : nullptr;
}

// A parser handed in is given the default parser's module URI. Null goes back to the default
// parser, so FParser is never emptied here and Build can use it without a check.
void TGelloTabSheet::SetParser(const TRef<IGellov2Parser>& value) {
  if (value) {
    FParser = value;
    FParser->SetModuleURI(FDefaultParser->GetModuleURI());
  } else {
    FParser = FDefaultParser;
  }
}

Gello_rev2a_norwYaccClass* TGelloTabSheet::GelloYacc() const {
  return FParser ? FParser->GetGelloYacc() : nullptr;
}

TRef<IRTTIClass> TGelloTabSheet::ContextClass() const {
  return FParser ? FParser->GetContextClass() : nullptr;
}

bool TGelloTabSheet::IsPackage() const {
  Gello_rev2a_norwYaccClass* yacc = GelloYacc();
  return yacc && yacc->IsPackage();
}

// Takes the machine and marks the lines it has code for. Passing null only lets go of the machine:
// the gutter marks stay until ResetGutter.
void TGelloTabSheet::Setvm(const TRef<IGelloVMDebug>& value) {
  Fvm = value;
  if (!value) return;
  TRef<IRTTIDebugInfoList> info = value->Getdebuginfo();
  if (!info) return;
  const int count = info->Count();
  for (int i = 0; i < count; ++i) {
    TRef<IRTTIDebugInfo> entry = info->GetItems(i);
    if (entry && entry->GetSourceURI() == FModuleURI) SetExecutable(entry->GetSourceY() - 1, true);
  }
}

// False does nothing. True drops the machine here and in the roots above, so none of them goes on
// running code from before the change.
void TGelloTabSheet::SetReCompile(bool value) {
  if (!value) return;
  Setvm(nullptr);
  // Each root passes the request on; a page is never its own root (SetRootModule refuses it),
  // and the walk stops at a page already visited.
  std::vector<TGelloTabSheet*> seen{this};
  for (TGelloTabSheet* root = RootModule(); root; root = root->RootModule()) {
    // Without this check a ring of roots would never end: from A with A to B, B to C and C to B,
    // the walk visits B and C, meets B again and stops.
    if (std::find(seen.begin(), seen.end(), root) != seen.end()) break;
    seen.push_back(root);
    root->Setvm(nullptr);
  }
}

// The machine's variables take precedence; FVars serves only while no machine is attached. Setvm
// copies nothing between the two.
TRef<IRTTIClassInstance> TGelloTabSheet::Vars() { return Fvm ? Fvm->GetVMVars() : FVars; }

void TGelloTabSheet::SetVars(const TRef<IRTTIClassInstance>& value) {
  if (Fvm)
    Fvm->SetVMVars(value);
  else
    FVars = value;
}

// A page takes the machine its root has at this moment; a machine the root gets later is not
// passed down by itself. Null, or the page itself, leaves it with neither root nor machine.
void TGelloTabSheet::SetRootModule(TGelloTabSheet* value) {
  if (value == this) value = nullptr;
  if (value)
    QDLogger().SendFmtMsg(kRootModuleTrace, {TVarRec(FModuleURI), TVarRec(value->ModuleURI())});
  FRootModule = value;
  Setvm(value ? value->vm() : nullptr);
}

// Does nothing unless `root` is the present root, so it can be called on pages that hang on
// another one.
void TGelloTabSheet::Detach(TGelloTabSheet* root) {
  if (root && root == RootModule()) SetRootModule(nullptr);
}

void TGelloTabSheet::HookRootMemo(TGelloTabSheet* rootMemo) {
  SetRootModule(rootMemo);
  // With a null root the explorer roots keep their values; only the root link and the machine are
  // dropped.
  if (rootMemo) {
    FDataExplorerRoot = rootMemo->DataExplorerRoot();
    FResultsExplorerRoot = rootMemo->ResultsExplorerRoot();
  }
}

bool TGelloTabSheet::isEmpty() { return ShortName().empty() && GetSourceCode().empty(); }

TGelloVMLimits GelloIDERunLimits() {
  TGelloVMLimits limits;
  // Ten seconds for a run; the other limits keep their defaults.
  limits.max_milliseconds = 10000;
  return limits;
}

void TGelloTabSheet::Build(bool fastOptimizations) {
  TRef<IGelloVM> machine = FParser->Build(fastOptimizations);
  // The limits are set before the page takes the machine, so Execute does not meet one without
  // them.
  machine->SetLimits(GelloIDERunLimits());
  Setvm(Supports<IGelloVMDebug>(machine));
}

TRef<IOCLAny> TGelloTabSheet::Execute() {
  if (!Fvm) return nullptr;
  return Fvm->Execute(Supports<IOCLAny>(FTestData));
}

namespace {

// Goes through the list in its own order and returns the first entry that matches, passing over
// null entries. No machine, no list and no match all give null, so callers need only one check.
template <class Match>
TRef<IRTTIDebugInfo> FirstTabDebugInfo(const TRef<IGelloVMDebug>& vm, Match match) {
  if (!vm) return nullptr;
  TRef<IRTTIDebugInfoList> info = vm->Getdebuginfo();
  if (!info) return nullptr;
  const int count = info->Count();
  for (int i = 0; i < count; ++i) {
    TRef<IRTTIDebugInfo> entry = info->GetItems(i);
    if (entry && match(*entry)) return entry;
  }
  return nullptr;
}

}  // namespace

TRef<IRTTIDebugInfo> TGelloTabSheet::SourceLocation(std::int32_t address) {
  return FirstTabDebugInfo(Fvm, [address](IRTTIDebugInfo& e) { return e.GetAddress() == address; });
}

// Takes the first entry at or after the address, which is the closest one following when the list
// is in address order. With entries at 0, 8 and 20, address 10 gives the one at 20, where
// SourceLocation gives null.
TRef<IRTTIDebugInfo> TGelloTabSheet::NearestSourceLocation(std::int32_t address) {
  return FirstTabDebugInfo(Fvm, [address](IRTTIDebugInfo& e) { return e.GetAddress() >= address; });
}

TRef<IRTTIDebugInfo> TGelloTabSheet::DebugInfoByLine(int line) {
  return FirstTabDebugInfo(Fvm, [line](IRTTIDebugInfo& e) { return e.GetSourceY() == line + 1; });
}

bool TGelloTabSheet::BreakPoint(int line) const {
  return FMemo && FMemo->FindGutterObject(line, kGutterBreakPointImage) >= 0;
}

void TGelloTabSheet::SetBreakPoint(int line, bool value) {
  SetMark(line, kGutterBreakPointImage, value);
  // The mark is set even for a line without code; the machine is told only when the line has debug
  // information. An entry can only come from Fvm, so Fvm is not null here.
  if (TRef<IRTTIDebugInfo> entry = DebugInfoByLine(line)) Fvm->SetBreakPoint(entry->GetAddress(), value);
}

bool TGelloTabSheet::Executable(int line) const {
  return FMemo && FMemo->FindGutterObject(line, kGutterExecutableImage) >= 0;
}

void TGelloTabSheet::SetExecutable(int line, bool value) { SetMark(line, kGutterExecutableImage, value); }

// Looking for the mark first keeps a repeated call from adding a second one to the line, or from
// deleting one that is not there.
void TGelloTabSheet::SetMark(int line, int imageIndex, bool value) {
  if (!FMemo) return;
  const int index = FMemo->FindGutterObject(line, imageIndex);
  if (value && index < 0)
    FMemo->AddGutterObject(line, imageIndex);
  else if (!value && index >= 0)
    FMemo->DeleteGutterObject(index);
}

void TGelloTabSheet::ResetGutter() {
  if (!FMemo) return;
  FMemo->ClearGutterObjects();
  FMemo->viewport()->update();
}

void TGelloTabSheet::ResetData() {
  FDataExplorerRoot = nullptr;
  FResultsExplorerRoot = nullptr;
  FTestData = nullptr;
}

void TGelloTabSheet::Clear() {
  ResetData();
  // Must come before Setvm: while a machine is attached this clears the machine's variables, and
  // once it is dropped the call would reach only FVars.
  SetVars(nullptr);
  Setvm(nullptr);
  if (Gello_rev2a_norwYaccClass* yacc = GelloYacc()) yacc->Initialize();
}

void TGelloTabSheet::Reset() {
  Clear();
  ResetGutter();
}

void TGelloTabSheet::DoGelloClosed() {
  if (!FEditorContext) return;
  // The local reference keeps the context alive through both calls, even if the close or the
  // handler makes the page let go of it.
  TRef<IGelloEditorContext> context = FEditorContext;
  context->CloseGello();
  if (TGelloContextEvent closed = context->GetOnGelloClosed()) closed(this);
}

void TGelloTabSheet::DoGelloModified() {
  if (!FEditorContext) return;
  if (TGelloContextEvent modified = FEditorContext->GetOnGelloModified()) modified(this);
}

// False without a message means there is no context. The modified flag is cleared last, so when
// the save or the modified handler throws, the page still counts as modified.
bool TGelloTabSheet::SaveEmbedded() {
  try {
    if (!FEditorContext) return false;
    FEditorContext->SaveGello(GetSourceCode());
    DoGelloModified();
    SetModified(false);
    return true;
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    // A handler, when set, takes the place of the message box.
    if (FOnError)
      FOnError(e.what());
    else
      ShowPlainMessageBox(QMessageBox::Critical, this, QString(), QString::fromStdString(e.what()),
                          QMessageBox::Ok);
    return false;
  }
}

}  // namespace halyard
