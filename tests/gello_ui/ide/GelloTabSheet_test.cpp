// The editor page: its gutter marks against a machine compiled from the page's own text (lines
// with and without debug information, marks set twice, another module's debug information),
// the gutter reset, recompiling across roots, the package name, naming, and the editor
// context's save and close.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "cds/ide/GelloIDE_Impl.h"
#include "core/StringList.h"
#include "gello_ui/editor/GelloMemo.h"
#include "gello_ui/ide/ebGelloIDETabSheet.h"
#include "ocl/IOCLStringGen.h"
#include "ocl/ebOCLAny.h"
#include "ocl/ebOCLImpl.h"
#include "rtti/model/RTTIElementIntf.h"
#include "rtti/model/RttiPackageManagers.h"
#include "rtti/model/RttiSupport.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Three statements on lines 1 to 3 (editor lines 0 to 2), then an empty line 4.
constexpr const char* kTabThreeStatements = "let a : Integer = 1\nlet b : Integer = a + 1\na + b\n";

class GelloTabSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    CreateOCLRegistry();
  }
  void TearDown() override {
    Tabs.clear();
    ReleaseOCLRegistry();
  }

  // A page over `uri` holding `text`, compiled with its own package manager and built.
  TGelloTabSheet* CompiledTab(const std::string& uri, const std::string& text, bool build = true) {
    Tabs.push_back(std::make_unique<TGelloTabSheet>());
    TGelloTabSheet* tab = Tabs.back().get();
    tab->SetMemo(new TGelloMemo);
    tab->SetModuleURI(uri);
    tab->GelloYacc()->SetPackageManager(MakeRef<TBasePackageManager>());
    tab->GelloYacc()->SetMessages(&Messages);
    tab->Memo()->SetText(text);
    EXPECT_TRUE(tab->Parser()->Parse(text)) << Messages.Text();
    if (build) tab->Build(false);
    return tab;
  }

  static int Marks(TGelloTabSheet* tab) { return tab->Memo()->GutterObjectCount() - 1; }

  TStringList Messages;
  std::vector<std::unique_ptr<TGelloTabSheet>> Tabs;
};

TEST_F(GelloTabSheetTest, BuildMarksTheExecutableLinesOfItsOwnModule) {
  TGelloTabSheet* tab = CompiledTab("/rules/three.gello", kTabThreeStatements);
  ASSERT_TRUE(tab->Compiled());
  EXPECT_FALSE(tab->ReCompile());
  for (int line : {0, 1, 2}) {
    EXPECT_TRUE(tab->Executable(line)) << line;
    ASSERT_TRUE(tab->DebugInfoByLine(line)) << line;
    EXPECT_EQ(tab->DebugInfoByLine(line)->GetSourceY(), line + 1);
  }
  EXPECT_FALSE(tab->Executable(3));
  EXPECT_FALSE(tab->DebugInfoByLine(3));
  // Each line once, however many entries its line has.
  const int marked = Marks(tab);
  tab->Setvm(tab->vm());
  EXPECT_EQ(Marks(tab), marked);

  // The same machine on a page of another module marks nothing there.
  TGelloTabSheet* other = CompiledTab("/rules/other.gello", "1", false);
  other->ResetGutter();
  other->Setvm(tab->vm());
  EXPECT_EQ(Marks(other), 0);
}

TEST_F(GelloTabSheetTest, DebugInformationByAddress) {
  TGelloTabSheet* tab = CompiledTab("three.gello", kTabThreeStatements);
  TRef<IRTTIDebugInfoList> info = tab->vm()->Getdebuginfo();
  ASSERT_GT(info->Count(), 0);
  TRef<IRTTIDebugInfo> first = info->GetItems(0);
  EXPECT_EQ(tab->SourceLocation(first->GetAddress()).get(), info->GetbyAddress(first->GetAddress()).get());
  EXPECT_FALSE(tab->SourceLocation(-5));
  // The first entry at or after an address.
  TRef<IRTTIDebugInfo> nearest = tab->NearestSourceLocation(first->GetAddress());
  ASSERT_TRUE(nearest);
  EXPECT_GE(nearest->GetAddress(), first->GetAddress());
  EXPECT_FALSE(tab->NearestSourceLocation(1 << 30));

  tab->Clear();
  EXPECT_FALSE(tab->Compiled());
  EXPECT_FALSE(tab->SourceLocation(first->GetAddress()));
  EXPECT_FALSE(tab->DebugInfoByLine(0));
}

TEST_F(GelloTabSheetTest, BreakPointMarksAndTheMachinesBreakPoints) {
  TGelloTabSheet* tab = CompiledTab("three.gello", kTabThreeStatements);
  tab->ResetGutter();
  const std::int32_t address = tab->DebugInfoByLine(1)->GetAddress();

  struct Step {
    int line;
    bool value;
    int marks;         // gutter marks after the step
    bool vmBreakPoint; // the machine's breakpoint at line 1's address after the step
  } steps[] = {
      {1, true, 1, true},    // a line with debug information: mark and machine breakpoint
      {1, true, 1, true},    // set twice: still one mark
      {5, true, 2, true},    // past the code: only the mark
      {1, false, 1, false},  // cleared: the mark and the machine's breakpoint go
      {1, false, 1, false},  // clearing what is not there changes nothing
      {5, false, 0, false},
  };
  for (const Step& s : steps) {
    tab->SetBreakPoint(s.line, s.value);
    EXPECT_EQ(tab->BreakPoint(s.line), s.value) << s.line;
    EXPECT_EQ(Marks(tab), s.marks) << s.line << " " << s.value;
    EXPECT_EQ(tab->vm()->GetBreakPoint(address), s.vmBreakPoint) << s.line << " " << s.value;
  }

  // Without a machine a breakpoint is only a mark; marks outlive Clear, not ResetGutter.
  tab->Clear();
  tab->SetBreakPoint(0, true);
  tab->SetExecutable(2, true);
  tab->SetExecutable(2, true);
  EXPECT_EQ(Marks(tab), 2);
  tab->Clear();
  EXPECT_TRUE(tab->BreakPoint(0));
  tab->Memo()->SetLineMarker(2);
  tab->ResetGutter();
  EXPECT_EQ(tab->Memo()->GutterObjectCount(), 1);
  EXPECT_EQ(tab->Memo()->GutterObject(TGelloTabSheet::linemarker).ImageIndex, kGutterLineMarkerImage);
  EXPECT_EQ(tab->Memo()->LineMarker(), 2);
  // Only the marker left: a reset changes nothing, and the marker cannot be deleted.
  tab->ResetGutter();
  tab->Memo()->DeleteGutterObject(0);
  EXPECT_EQ(tab->Memo()->GutterObjectCount(), 1);
}

TEST_F(GelloTabSheetTest, ReCompileTravelsUpTheRoots) {
  TGelloTabSheet* outer = CompiledTab("outer.gello", "1");
  TGelloTabSheet* middle = CompiledTab("middle.gello", "2", false);
  TGelloTabSheet* inner = CompiledTab("inner.gello", "3", false);
  outer->SetDataExplorerRoot(TRef<IRTTIClassInstance>(OCLNewString("data")));
  middle->HookRootMemo(outer);
  inner->SetRootModule(middle);
  // A module shares its root's machine and explorer roots.
  EXPECT_EQ(middle->vm().get(), outer->vm().get());
  EXPECT_EQ(inner->vm().get(), outer->vm().get());
  EXPECT_EQ(middle->DataExplorerRoot().get(), outer->DataExplorerRoot().get());

  inner->SetReCompile(false);
  EXPECT_TRUE(inner->Compiled());
  inner->SetReCompile(true);
  EXPECT_FALSE(inner->Compiled());
  EXPECT_FALSE(middle->Compiled());
  EXPECT_FALSE(outer->Compiled());
  EXPECT_TRUE(outer->ReCompile());

  // Detach forgets only the page's own root; a page cannot be its own root.
  inner->Detach(outer);
  EXPECT_EQ(inner->RootModule(), middle);
  inner->Detach(middle);
  EXPECT_EQ(inner->RootModule(), nullptr);
  inner->SetRootModule(inner);
  EXPECT_EQ(inner->RootModule(), nullptr);
  // A root that closes leaves no dangling root behind.
  middle->SetRootModule(outer);
  Tabs.erase(Tabs.begin());
  EXPECT_EQ(middle->RootModule(), nullptr);
}

TEST_F(GelloTabSheetTest, PackageNameAndNaming) {
  TGelloTabSheet* rule = CompiledTab("/work/rules/rule.gello", "1 + 2", false);
  EXPECT_EQ(rule->GetPackageName(), "");
  EXPECT_FALSE(rule->IsPackage());
  EXPECT_EQ(rule->FilePath(), "/work/rules/");
  EXPECT_EQ(rule->ShortName(), "rule.gello");
  EXPECT_EQ(rule->Caption(), "rule.gello");
  EXPECT_EQ(rule->Hint(), "/work/rules/rule.gello");
  EXPECT_EQ(rule->Parser()->GetModuleURI(), "/work/rules/rule.gello");
  EXPECT_EQ(rule->GetURI(), "/work/rules/rule.gello");
  EXPECT_EQ(rule->GetSourceCode(), "1 + 2");

  TGelloTabSheet* package = CompiledTab("p.gello", "package P\nclass A\nx : Integer\nendpackage", false);
  EXPECT_TRUE(package->IsPackage());
  EXPECT_EQ(package->GetPackageName(), "P");
  EXPECT_EQ(package->FilePath(), "");

  // An empty page is empty until it has a name or text.
  TGelloTabSheet blank;
  blank.SetMemo(new TGelloMemo);
  EXPECT_TRUE(blank.isEmpty());
  blank.Memo()->SetText("x");
  EXPECT_FALSE(blank.isEmpty());
  EXPECT_EQ(blank.GetPackageName(), "");
}

TEST_F(GelloTabSheetTest, VarsGoToTheMachineWhenThereIsOne) {
  TGelloTabSheet* tab = CompiledTab("v.gello", "1", false);
  TRef<IRTTIClassInstance> own(OCLNewString("own"));
  tab->SetVars(own);
  EXPECT_EQ(tab->Vars().get(), own.get());
  tab->Build(false);
  TRef<IRTTIClassInstance> machine(OCLNewString("machine"));
  tab->SetVars(machine);
  EXPECT_EQ(tab->vm()->GetVMVars().get(), machine.get());
  EXPECT_EQ(tab->Vars().get(), machine.get());
  EXPECT_TRUE(tab->Execute());
  tab->Setvm(nullptr);
  EXPECT_EQ(tab->Vars().get(), own.get());
  EXPECT_FALSE(tab->Execute());
}

// A context whose save can be made to fail, recording what it was told.
class TTabRecordingContext : public TGelloEditorContext {
 public:
  TTabRecordingContext(TStringList* source) : TGelloEditorContext("repo:QAP_GELLO:7", source, false) {}
  void SaveGello(const std::string& code) override {
    if (Fail) throw std::runtime_error("the server said no");
    TGelloEditorContext::SaveGello(code);
  }
  void CloseGello() override { ++Closed; }
  bool Fail = false;
  int Closed = 0;
};

TEST_F(GelloTabSheetTest, EmbeddedSaveAndClose) {
  TStringList source;
  source.SetText("1");
  auto context = MakeRef<TTabRecordingContext>(&source);
  std::vector<std::string> events;
  context->SetOnGelloModified([&](TObject* sender) {
    events.push_back(sender ? "modified" : "modified without sender");
  });
  context->SetOnGelloClosed([&](TObject*) { events.push_back("closed"); });
  std::string shown;
  {
    TGelloTabSheet tab;
    tab.SetMemo(new TGelloMemo);
    tab.SetOnError([&](const std::string& message) { shown = message; });
    tab.SetEditorContext(context);
    EXPECT_EQ(tab.ModuleURI(), "repo:QAP_GELLO:7");
    EXPECT_EQ(tab.EmbeddedID(), "repo:QAP_GELLO:7");
    EXPECT_TRUE(tab.IsEmbedded());
    tab.Memo()->insertPlainText("2 + 2");  // typed: the page is modified

    context->Fail = true;
    EXPECT_FALSE(tab.SaveEmbedded());
    EXPECT_EQ(shown, "the server said no");
    EXPECT_TRUE(tab.Modified());
    EXPECT_TRUE(events.empty());

    context->Fail = false;
    EXPECT_TRUE(tab.SaveEmbedded());
    EXPECT_FALSE(tab.Modified());
    ASSERT_EQ(source.Count(), 1);
    EXPECT_EQ(source[0], "2 + 2");
    EXPECT_EQ(events, std::vector<std::string>{"modified"});
  }
  // Destroying the page tells the context.
  EXPECT_EQ(context->Closed, 1);
  EXPECT_EQ(events.back(), "closed");
}

}  // namespace
}  // namespace halyard
