// One page of the development environment's editor pages: a GELLO module with its editor, its
// compiler front end, the machine built from it with its debug information, where its text comes
// from (an editor context), the data it runs against and the marks in its gutter.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "cds/ide/GelloIDE_Intf.h"
#include "core/Component.h"
#include "gello/GelloVMIntf.h"
#include "gello/ebGellov2Parser.h"

namespace halyard {

class IRTTIDebugInfo;
class TGelloMemo;

inline constexpr const char* kRootModuleTrace = "Module %s.RootModule := %s";

// The limits of a run started from the development environment: the user waits for it on the
// window's thread, so an endless rule ends after ten seconds; what it builds has the machine's
// defaults. A debug run has no time bound (the user steps and stops it).
TGelloVMLimits GelloIDERunLimits();

// The page is owned by its page control (or its parent widget); interface references do not
// count, so nothing may keep one past the page's life.
class TGelloTabSheet : public QWidget, public TObject, public virtual IGelloModule {
  Q_OBJECT

 public:
  explicit TGelloTabSheet(QWidget* owner = nullptr);
  // Tells the editor context the text closed, then drops the data and the machine.
  ~TGelloTabSheet() override;

  std::int32_t _AddRef() override { return -1; }
  std::int32_t _Release() override { return -1; }

  // IGelloModule
  std::string GetSourceCode() override;
  bool GetModified() override;
  std::string GetPackageName() override;
  std::string GetURI() override { return FModuleURI; }

  // The module's URI (a file name or a context id); setting it names the parser's module, the
  // folder, the caption (the short name) and the hint (the URI).
  const std::string& ModuleURI() const { return FModuleURI; }
  void SetModuleURI(const std::string& value);
  // The folder of the URI with its trailing delimiter; empty without one.
  const std::string& FilePath() const { return FFilePath; }
  // The file name part of the URI.
  std::string ShortName() const;
  // The caption the page control shows and the hint.
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& value);
  const std::string& Hint() const { return FHint; }

  // The editor; setting it makes it a child of the page filling it.
  TGelloMemo* Memo() const { return FMemo; }
  void SetMemo(TGelloMemo* memo);

  const TRef<IRTTIClassInstance>& DataExplorerRoot() const { return FDataExplorerRoot; }
  void SetDataExplorerRoot(const TRef<IRTTIClassInstance>& value) { FDataExplorerRoot = value; }
  const TRef<IRTTIClassInstance>& ResultsExplorerRoot() const { return FResultsExplorerRoot; }
  void SetResultsExplorerRoot(const TRef<IRTTIClassInstance>& value) { FResultsExplorerRoot = value; }
  const TRef<IRTTIClassInstance>& TestData() const { return FTestData; }
  void SetTestData(const TRef<IRTTIClassInstance>& value) { FTestData = value; }
  const std::string& TestDataName() const { return FTestDataName; }
  void SetTestDataName(const std::string& value) { FTestDataName = value; }

  // Where the text comes from; a context sets ModuleURI to its id.
  const TRef<IGelloEditorContext>& EditorContext() const { return FEditorContext; }
  void SetEditorContext(const TRef<IGelloEditorContext>& value);
  std::string EmbeddedID();
  TStringList* EmbeddedSource();
  bool IsEmbedded() { return EmbeddedSource() != nullptr; }

  // The parser in use; null brings back the page's own.
  const TRef<IGellov2Parser>& Parser() const { return FParser; }
  void SetParser(const TRef<IGellov2Parser>& value);
  Gello_rev2a_norwYaccClass* GelloYacc() const;
  TRef<IRTTIClass> ContextClass() const;
  bool IsPackage() const;

  // The machine; setting one marks the executable lines of this module's debug information.
  const TRef<IGelloVMDebug>& vm() const { return Fvm; }
  void Setvm(const TRef<IGelloVMDebug>& value);
  bool Compiled() const { return Fvm != nullptr; }
  bool ReCompile() const { return !Compiled(); }
  // True drops the machine, and asks the root (and its root ...) to recompile; false does
  // nothing.
  void SetReCompile(bool value);

  // The machine's variables when there is one, else the page's own.
  TRef<IRTTIClassInstance> Vars();
  void SetVars(const TRef<IRTTIClassInstance>& value);

  // The module this one belongs to: its machine is the root's.
  TGelloTabSheet* RootModule() const { return FRootModule.data(); }
  void SetRootModule(TGelloTabSheet* value);
  // Forgets `root` when it is the current root.
  void Detach(TGelloTabSheet* root);
  // RootModule := rootMemo, with its explorer roots.
  void HookRootMemo(TGelloTabSheet* rootMemo);

  // ShortName and text both empty.
  bool isEmpty();
  bool Modified() { return GetModified(); }
  void SetModified(bool value);

  // A new machine from the parser (IGelloVMDebug) with GelloIDERunLimits; errors reach the caller.
  void Build(bool fastOptimizations);
  // Runs the machine on the test data; null without a machine.
  TRef<IOCLAny> Execute();

  // Debug information of the machine; null without a machine or entry.
  TRef<IRTTIDebugInfo> SourceLocation(std::int32_t address);
  TRef<IRTTIDebugInfo> NearestSourceLocation(std::int32_t address);
  // `line` is an editor line (0-based); debug lines count from 1.
  TRef<IRTTIDebugInfo> DebugInfoByLine(int line);

  // Gutter marks of editor lines (0-based).
  bool BreakPoint(int line) const;
  // Sets or clears the mark and, where the line has debug information, the machine's breakpoint.
  void SetBreakPoint(int line, bool value);
  bool Executable(int line) const;
  void SetExecutable(int line, bool value);
  // Removes every gutter object but the execution-line marker.
  void ResetGutter();
  // Index of the execution-line marker among the gutter objects (always 0).
  static constexpr int linemarker = 0;

  // The data, results and test data dropped.
  void ResetData();
  // ResetData, variables and machine dropped, the grammar object initialised again.
  void Clear();
  // Clear, then ResetGutter.
  void Reset();

  // The context is told the editor closed, and its closed event is raised.
  void DoGelloClosed();
  void DoGelloModified();
  // The editor's text to the context (SaveGello), then DoGelloModified; an exception is shown as
  // an error box and answers false, the editor staying modified. True clears Modified.
  bool SaveEmbedded();
  // Where SaveEmbedded shows its error; an error message box unless set.
  void SetOnError(std::function<void(const std::string&)> handler) { FOnError = std::move(handler); }

 signals:
  // The caption or the hint changed.
  void captionChanged();

 private:
  void SetMark(int line, int imageIndex, bool value);

  TRef<IRTTIClassInstance> FDataExplorerRoot;
  TRef<IGellov2Parser> FDefaultParser;
  TRef<IGelloEditorContext> FEditorContext;
  TRef<IRTTIClassInstance> FResultsExplorerRoot;
  std::string FModuleURI;
  std::string FFilePath;
  TGelloMemo* FMemo = nullptr;
  TRef<IGellov2Parser> FParser;
  QPointer<TGelloTabSheet> FRootModule;
  TRef<IRTTIClassInstance> FVars;
  TRef<IRTTIClassInstance> FTestData;
  std::string FTestDataName;
  TRef<IGelloVMDebug> Fvm;
  std::string FCaption;
  std::string FHint;
  std::function<void(const std::string&)> FOnError;
};

}  // namespace halyard
