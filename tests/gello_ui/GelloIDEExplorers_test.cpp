// The development environment's value trees offscreen: the roots each tree shows, "Hide Null
// Data" and "Hide Null Results", the warnings of "Read Test Data for class..." and "Reload context
// data from file", "Convert to JSON", the write commands with their enabling and warnings, the
// VMR tree's commands and the map of roots.
#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QTreeView>
#include <string>
#include <vector>

#include "cds/modeldata/GelloDataIO.h"
#include "core/Streams.h"
#include "gello/GelloVMDebug.h"
#include "gello/Gello_rev2a_norwReduce.h"
#include "gello_ui/editor/GelloMemo.h"
#include "gello_ui/ide/FGelloIDE.h"
#include "gello_ui/ide/ebGelloIDETabSheet.h"
#include "gello_ui/models/GelloModelCommands.h"
#include "gello_ui/models/ModelExplorer.h"
#include "json/JSONParser.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLJSON.h"
#include "platform/Paths.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RttiPackage.h"
#include "support/ScopedFolder.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Runs one environment per test and works it through its named actions, reading the effects from
// the tree models, the map of roots, the output panel and written files. SetUp replaces the
// prompts with recorders, so a command that would ask or warn carries on at once and leaves its
// title, filter or message in a vector of the fixture. Data comes from small JSON tuples set as
// tree roots, or from modules that are really compiled and run. The window is never shown, which
// is why visibility is asked relative to it.
class GelloIDEExplorersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    RegisterGello();
    // Made last in this order: the window needs the application, and the Gello registrations are
    // in place before it is built.
    Ide = std::make_unique<TGELLO_IDE>(Folder.Path());
    // An edited page would otherwise ask whether to save when it is closed or replaced; answering
    // No keeps the tests from waiting on a dialog.
    Ide->Prompts().AskSave = [](const std::string&, const std::string&) { return TGelloSaveAnswer::No; };
    // Returning false means that the user cancelled. A command gets as far as asking for a file,
    // which its recorded title proves, and reads nothing.
    Ide->Prompts().AskOpenFile = [this](const std::string& title, const std::string&, std::string&) {
      OpenTitles.push_back(title);
      return false;
    };
    // SaveAnswer is read when the prompt is called, so a test can change the answer between two
    // commands. An empty one stands for a cancelled dialog; the filter is recorded in both cases.
    Ide->Prompts().AskSaveFile = [this](const std::string& filter, std::string& fileName) {
      SaveFilters.push_back(filter);
      fileName = SaveAnswer;
      return !SaveAnswer.empty();
    };
    Ide->Prompts().ShowError = [this](const std::string& message) { Errors.push_back(message); };
    Ide->Prompts().ShowWarning = [this](const std::string& caption, const std::string& message) {
      // Caption and message are joined in the same form that Warning() builds, so a single
      // comparison covers both.
      Warnings.push_back(caption + ": " + message);
    };
  }
  // The prompts capture the fixture and write into vectors declared after Ide. Members are
  // destroyed in reverse order, so without this reset the vectors would be gone while the
  // environment was still closing.
  void TearDown() override { Ide.reset(); }

  // Turns a JSON object into an instance of a class named "Tuple". Members that are null are kept
  // as attributes without a value, which is what the Hide Null tests rely on.
  static TRef<IRTTIClassInstance> Tuple(const std::string& json) {
    auto tupleClass = MakeRef<TRTTIClass>("Tuple", OCLSystemClass(&TOCLSystemClasses::Tuple));
    return OCLCreateFromJSON(ParseJSONText(json), TRef<IRTTIClass>(tupleClass.get()), nullptr,
                             OCLRegistry().Globals());
  }
  // Dereferences without a check, so it may be used only on trees that carry a value model.
  static TGelloValueTreeModel& Model(QTreeView* tree) { return *ValueTreeModel(tree); }
  // The names of the children of the tree's top-level row `row`, made as an expansion makes them.
  static std::vector<std::string> ChildNames(QTreeView* tree, int row) {
    TGelloValueTreeModel& model = Model(tree);
    const QModelIndex parent = model.index(row, 0);
    // The expansion has to come before the rows are counted, because it is what makes the
    // children.
    tree->expand(parent);
    std::vector<std::string> names;
    for (int i = 0; i < model.rowCount(parent); ++i)
      names.push_back(model.index(i, 0, parent).data().toString().toStdString());
    return names;
  }
  // Replaces the host's question for the focused element. The lambda holds its own reference, so
  // the element stays alive after the caller's variable has gone.
  void Focus(const TRef<IRTTIElement>& element) {
    Ide->ModelCommands().Host().FocusedElement = [element] { return element; };
  }
  // Covers the warnings that carry the test data caption. The write commands use the window title
  // instead, and their test builds that text itself.
  std::string Warning(const std::string& message) const { return std::string(kReadTestDataCaption) + ": " + message; }

  // Declared first and so destroyed last, after the environment that was given its path.
  ScopedFolder Folder{"ide-explorers"};
  std::unique_ptr<TGELLO_IDE> Ide;
  std::vector<std::string> OpenTitles;
  std::vector<std::string> SaveFilters;
  std::vector<std::string> Errors;
  std::vector<std::string> Warnings;
  std::string SaveAnswer;
};

TEST_F(GelloIDEExplorersTest, EachTreeShowsItsRootAndTheHideNullActionsRebuildTheirOwn) {
  for (QTreeView* tree : {Ide->DataExplorer(), Ide->ResultsExplorer(), Ide->VMRExplorer(), Ide->StackExplorer()}) {
    ASSERT_TRUE(tree);
    EXPECT_EQ(Model(tree).columnCount(), 3) << tree->objectName().toStdString();
  }
  // The tuple has one top-level row, "o", with four children of which a and c are null. Row 0
  // therefore lists a, b, c, d, and only b, d once nulls are hidden.
  const char* json = "{\"o\":{\"a\":null,\"b\":1,\"c\":null,\"d\":2}}";
  // Each tree gets an instance of its own, so a difference between them can come only from their
  // settings and not from shared data.
  Ide->SetDataExplorerRoot(Tuple(json));
  Ide->SetResultsExplorerRoot(Tuple(json));
  EXPECT_EQ(Ide->Panel("Data Explorer")->windowTitle().toStdString(), "Data Explorer (Tuple)");
  EXPECT_EQ(ChildNames(Ide->DataExplorer(), 0), (std::vector<std::string>{"a", "b", "c", "d"}));

  QAction* hideData = Ide->Action("actHideNullDataExplorer");
  EXPECT_EQ(hideData->text().toStdString(), "Hide Null Data");
  hideData->trigger();
  EXPECT_TRUE(hideData->isChecked()) << "the action checks itself";
  EXPECT_TRUE(Ide->HideNullsFor(Ide->DataExplorer()));
  EXPECT_EQ(ChildNames(Ide->DataExplorer(), 0), (std::vector<std::string>{"b", "d"}));
  // The data tree has just been filtered, yet the results still show four children: the setting
  // belongs to one tree and is not common to them.
  EXPECT_EQ(ChildNames(Ide->ResultsExplorer(), 0).size(), 4u) << "the results keep their nulls";

  QAction* hideResults = Ide->Action("actHideNullResultsExplorer");
  EXPECT_EQ(hideResults->text().toStdString(), "Hide Null Results");
  hideResults->trigger();
  EXPECT_EQ(ChildNames(Ide->ResultsExplorer(), 0), (std::vector<std::string>{"b", "d"}));
  EXPECT_FALSE(Ide->HideNullsFor(Ide->VMRExplorer()));
  EXPECT_FALSE(Ide->HideNullsFor(Ide->StackExplorer()));
  // The second trigger unchecks the action and rebuilds the tree, so the two null children come
  // back without the root being set again.
  hideData->trigger();
  EXPECT_FALSE(hideData->isChecked());
  EXPECT_EQ(ChildNames(Ide->DataExplorer(), 0).size(), 4u);
}

TEST_F(GelloIDEExplorersTest, ANilRootLeavesTheMapAndComesBackAsANewEntry) {
  TInterfaceMapper& roots = Ide->VirtualTreeRoot();
  // The map is keyed by the tree's model, so the key remains usable while the root is taken away
  // and put back.
  const TRef<IInterface> dataKey = Model(Ide->DataExplorer()).Key();
  // Other trees may have entries of their own, so the test counts from here instead of expecting a
  // fixed number.
  const int before = roots.Count();
  TRef<IRTTIClassInstance> data = Tuple("{\"x\":1}");
  Ide->SetDataExplorerRoot(data);
  ASSERT_EQ(roots.Count(), before + 1);
  // Both sides are compared as IInterface pointers. With several bases, the address of an object
  // can differ from that of its interface part.
  EXPECT_EQ(roots.GetItems(dataKey).get(), static_cast<IInterface*>(data.get()));
  // A nil root removes the entry instead of storing an empty one: the count falls back to its
  // start, the tree has no rows and the panel loses the class name from its caption.
  Ide->SetDataExplorerRoot(nullptr);
  EXPECT_EQ(roots.Count(), before);
  EXPECT_FALSE(roots.GetItems(dataKey));
  EXPECT_EQ(Model(Ide->DataExplorer()).rowCount(), 0);
  EXPECT_EQ(Ide->Panel("Data Explorer")->windowTitle().toStdString(), kDataExplorerCaption);
  // The same instance can be shown again after it was removed, and it takes up one entry as it did
  // the first time.
  Ide->SetDataExplorerRoot(data);
  EXPECT_EQ(roots.Count(), before + 1);
  EXPECT_EQ(Model(Ide->DataExplorer()).rowCount(), 1);
}

TEST_F(GelloIDEExplorersTest, ReadTestDataForClassWarnsAboutWhatIsFocused) {
  auto text = MakeRef<TRTTIClass>("String");
  // A package is accepted only if it contains the root class and that class has exactly one
  // property. This one has the class but gives it two properties, which leads to the second kind
  // of refusal.
  auto withTwo = MakeRef<TRTTIPackage>("Two");
  auto root = MakeRef<TRTTIClass>(kCSVRootClassName);
  withTwo->AddMember(TRef<IRTTIElement>(static_cast<IRTTIElement*>(root.get())));
  for (const char* name : {"first", "second"})
    root->AddMember(TRef<IRTTIElement>(MakeRef<TRTTIProperty>(name, TRef<IRTTIClass>(text.get())).get()));
  // Has no members at all, so the search for the root class fails before any property is counted.
  auto bare = MakeRef<TRTTIPackage>("Bare");
  auto property = MakeRef<TRTTIProperty>("p", TRef<IRTTIClass>(text.get()));
  const std::string missing = "package does not contain the required class \"InfrastructureRoot\"";
  struct Case {
    const char* What;
    TRef<IRTTIElement> Focused;
    std::string Warning;
  };
  // The last case shows that having nothing focused is reported just like a package without the
  // root class, whereas a property gets a message asking for a suitable element.
  const Case cases[] = {
      {"a root class with two properties", TRef<IRTTIElement>(static_cast<IRTTIElement*>(withTwo.get())),
       "class \"InfrastructureRoot\" must have a single property"},
      {"a package without the root class", TRef<IRTTIElement>(static_cast<IRTTIElement*>(bare.get())), missing},
      {"a property", TRef<IRTTIElement>(property.get()), kTestDataSelectElement},
      {"nothing focused", nullptr, missing},
  };
  QAction* read = Ide->Action("actReadTestData");
  EXPECT_EQ(read->text().toStdString(), "Read Test Data for class...");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Cleared for every case, so the comparison with a vector of one also fails when a command
    // warns twice.
    Warnings.clear();
    Focus(c.Focused);
    read->trigger();
    EXPECT_EQ(Warnings, std::vector<std::string>{Warning(c.Warning)}) << "one message, and only that one";
    // The refusals come before the file dialog: a user is not asked for a file that could not be
    // read anyway.
    EXPECT_TRUE(OpenTitles.empty());
  }
  // A class asks for the file.
  Warnings.clear();
  // A class needs no root class around it, so the command goes on to the file prompt. The recorder
  // cancels there, and no warning follows.
  Focus(TRef<IRTTIElement>(static_cast<IRTTIElement*>(text.get())));
  read->trigger();
  EXPECT_TRUE(Warnings.empty());
  EXPECT_EQ(OpenTitles.size(), 1u);
  ASSERT_TRUE(Ide->ModelExplorer());
  EXPECT_TRUE(Ide->ModelExplorer()->PopupMenu()->actions().contains(read)) << "on the Model Explorer's pop-up menu";
}

TEST_F(GelloIDEExplorersTest, ReloadWithoutAContextClassWarnsAndArchetypeDataIsNotThere) {
  QAction* reload = Ide->Action("actReloadDataExplorer");
  EXPECT_EQ(reload->text().toStdString(), "Reload context data from file");
  // A new environment has no context class yet. The command stops with that warning before it asks
  // for a file.
  reload->trigger();
  EXPECT_EQ(Warnings, std::vector<std::string>{Warning(kTestDataNoContextClass)});
  EXPECT_TRUE(OpenTitles.empty());
  // This one reports through the error prompt and not as a warning, so it is looked for in the
  // other vector.
  Ide->Action("actReadArchetypeData")->trigger();
  EXPECT_EQ(Errors, std::vector<std::string>{kArchetypeImportMissing});
}

TEST_F(GelloIDEExplorersTest, ConvertToJSONPutsTheDataRootsCompactJSONIntoTheOutput) {
  Ide->Action("actToJSON")->trigger();
  EXPECT_TRUE(Ide->OutputText().empty()) << "nothing without a data root";
  TRef<IRTTIClassInstance> data = Tuple("{\"b\":1,\"s\":\"x\"}");
  Ide->SetDataExplorerRoot(data);
  Ide->Action("actToJSON")->trigger();
  const std::string output = Ide->OutputText();
  // The expectation is taken from the instance itself, so the test does not fix the whole layout
  // of the JSON, only that the panel shows it unchanged.
  std::string expected = data->GetasCompactJSON()->GetasText();
  std::erase(expected, '\r');  // the memo keeps lines, not their ends
  EXPECT_EQ(output, expected);
  // A check that does not depend on the expected text: it fails if both sides were empty or lacked
  // the type.
  EXPECT_NE(output.find("\"#type\": \"Tuple\""), std::string::npos);
  EXPECT_TRUE(Ide->Panel("Output")->isVisibleTo(Ide.get()));
}

TEST_F(GelloIDEExplorersTest, WritingNeedsARootAndASelectedNodeWithData) {
  const char* writeAll = "actWriteDataExplorerRoot";
  // The actions start out disabled and are switched on by the arrival of a root, separately for
  // data and results.
  EXPECT_FALSE(Ide->Action(writeAll)->isEnabled());
  EXPECT_FALSE(Ide->Action("actWriteDataExplorerNode")->isEnabled());
  EXPECT_FALSE(Ide->Action("actWriteResultsExplorerRoot")->isEnabled());
  TRef<IRTTIClassInstance> data = Tuple("{\"o\":{\"v\":7},\"n\":null}");
  Ide->SetDataExplorerRoot(data);
  EXPECT_TRUE(Ide->Action(writeAll)->isEnabled());
  // Enabling depends on the root alone. Whether a node is selected and has data is found out only
  // when the command runs, hence the two warnings below.
  EXPECT_TRUE(Ide->Action("actWriteDataExplorerNode")->isEnabled());
  EXPECT_TRUE(Ide->Action("actWriteDataItemToFile")->isEnabled()) << "bound to the same command";

  // No row is current yet, so this trigger gives the first warning. The next one runs with row 1,
  // "n", whose value is null, and gives the second. Neither gets as far as the file dialog.
  Ide->Action("actWriteDataExplorerNode")->trigger();
  QTreeView* tree = Ide->DataExplorer();
  tree->setCurrentIndex(Model(tree).index(1, 0));
  Ide->Action("actWriteSelectedDataElement")->trigger();
  const std::string caption = Ide->windowTitle().toStdString() + ": ";
  EXPECT_EQ(Warnings, (std::vector<std::string>{caption + kWriteNodeNoSelection, caption + kWriteNodeNoData}));
  EXPECT_TRUE(SaveFilters.empty());

  SaveAnswer = Folder.File("all.json");
  Ide->Action(writeAll)->trigger();
  ASSERT_EQ(SaveFilters.size(), 1u);
  EXPECT_EQ(SaveFilters[0], ModelDataDialogFilter(ModelDataWriteFilter(data)));
  EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors[0]);
  ASSERT_TRUE(FileExists(SaveAnswer));

  SaveAnswer = Folder.File("node.json");
  // Row 0 is "o", picked here through its third column: the node belongs to the row, whichever
  // cell is current.
  tree->setCurrentIndex(Model(tree).index(0, 2));
  Ide->Action("actWriteDataExplorerNode")->trigger();
  ASSERT_TRUE(FileExists(SaveAnswer));
  // The file must hold the 7 from inside "o" but no "n", which is a sibling of the chosen node and
  // would appear if the whole root had been written.
  EXPECT_NE(ReadFileToString(SaveAnswer).find('7'), std::string::npos) << "the node's own value";
  EXPECT_EQ(ReadFileToString(SaveAnswer).find("\"n\""), std::string::npos);

  SaveAnswer.clear();
  Ide->SetResultsExplorerRoot(data);
  EXPECT_TRUE(Ide->Action("actWriteResultsExplorerRoot")->isEnabled());
  Ide->Action("actWriteResultsExplorerRoot")->trigger();
  // Three prompts in all: the whole data, the node and this cancelled one. The two refused
  // commands earlier did not ask.
  EXPECT_EQ(SaveFilters.size(), 3u) << "a cancelled dialog writes nothing";
}

TEST_F(GelloIDEExplorersTest, TheVMRTreesCommandsShowTheTabsDataAndResults) {
  TRef<IRTTIClassInstance> record = Tuple("{\"patient\":\"P1\"}");
  Ide->SetVMR(record);
  EXPECT_EQ(Model(Ide->VMRExplorer()).Root().get(), record.get());
  EXPECT_EQ(Model(Ide->VMRExplorer()).rowCount(), 1);

  TGelloTabSheet* tab = Ide->CurrentMemo();
  ASSERT_TRUE(tab);
  TRef<IRTTIClassInstance> testData = Tuple("{\"t\":1}");
  TRef<IRTTIClassInstance> vars = Tuple("{\"r\":2,\"s\":3}");
  // The tab only stores the data and the variables here; the trees take them over when the view
  // commands are triggered.
  tab->SetTestData(testData);
  tab->SetVars(vars);
  Ide->Action("actViewData")->trigger();
  // Compared by address: the explorer shows the tab's own instance and not a copy of it.
  EXPECT_EQ(Ide->DataExplorerRoot().get(), testData.get());
  Ide->Action("actViewResult")->trigger();
  EXPECT_EQ(Ide->ResultsExplorerRoot().get(), vars.get());
  // One row for each of the two variables, r and s.
  EXPECT_EQ(Model(Ide->ResultsExplorer()).rowCount(), 2);

  struct Case {
    QTreeView* Tree;
    std::vector<std::string> Actions;
  };
  // The order counts as well, since the captions are compared as a list. Separators are skipped,
  // and the ampersands are Qt's mnemonic marks.
  const Case menus[] = {
      {Ide->VMRExplorer(), {"View &Data", "View &Result", "Convert to JSON"}},
      {Ide->StackExplorer(), {"Write selected stack element to file"}},
      {Ide->ResultsExplorer(),
       {"Reload context data from file", "Hide Null Results", "Write all results to file",
        "Write selected results element to file"}},
  };
  for (const Case& c : menus) {
    SCOPED_TRACE(c.Tree->objectName().toStdString());
    QMenu* popup = Ide->ExplorerPopupMenu(c.Tree);
    ASSERT_TRUE(popup);
    std::vector<std::string> captions;
    for (QAction* action : popup->actions())
      if (!action->isSeparator()) captions.push_back(action->text().toStdString());
    EXPECT_EQ(captions, c.Actions);
  }
  Ide->SetVMR(nullptr);
  EXPECT_FALSE(Model(Ide->VMRExplorer()).Root());
}

TEST_F(GelloIDEExplorersTest, TheStackTreeShowsThePausedMachinesRowsByTheirOwnNames) {
  // The sequence has three elements, so n is 6 and the module ends with 9. Its three statements
  // give the machine something to pause in and a stack to show.
  const std::string module = Folder.Write("stack.gello",
                                          "let s : Sequence(Integer) = Sequence{4, 5, 6}\n"
                                          "let n : Integer = s->size() * 2\n"
                                          "n + s->size()\n");
  ASSERT_TRUE(Ide->OpenFile(module, true));
  ASSERT_TRUE(Ide->CurrentMemo()->vm()) << Ide->StatusText();
  // The wait after each step is needed because the trigger may return before the machine has
  // paused again, and the next step has to start from a settled run.
  for (int step = 0; step < 4; ++step) {
    Ide->Action("actProgramStep")->trigger();
    ASSERT_TRUE(Ide->WaitForRunToSettle());
  }
  TGelloValueTreeModel& stack = Model(Ide->StackExplorer());
  ASSERT_TRUE(stack.Root()) << "the paused machine's stack";
  ASSERT_GT(stack.rowCount(), 0);
  // The node is checked together with its value before it is used, because the name expected below
  // is read from that value.
  const TGelloDataNode* first = stack.Node(stack.index(0, 0));
  ASSERT_TRUE(first && first->Value);
  TRef<IGelloVMStackDetail> detail = Supports<IGelloVMStackDetail>(first->Value);
  ASSERT_TRUE(detail);
  // The row's text has to be the name the stack entry gives itself, not one made up by the tree
  // from its position.
  EXPECT_EQ(stack.index(0, 0).data().toString().toStdString(), detail->GetName());
  // Drops the paused run, so that the execution below goes from the start to the end. The model
  // reference taken above is still the tree's model and can be read again afterwards.
  Ide->ResetRun();
  Ide->Action("actProgramExecute")->trigger();
  ASSERT_TRUE(Ide->WaitForRunToSettle());
  EXPECT_FALSE(stack.Root()) << "no stack once the run has ended";
}

// A compile that fails leaves no results of the last run beside its errors.
TEST_F(GelloIDEExplorersTest, AFailedCompileClearsTheLastRunsResults) {
  // First a module that compiles and runs, 6 * 7, so that there are results which the failed
  // compile can clear.
  const std::string module = Folder.Write("results.gello",
                                          "let n : Integer = 6 * 7\n"
                                          "n\n");
  ASSERT_TRUE(Ide->OpenFile(module, true));
  Ide->Action("actProgramExecute")->trigger();
  ASSERT_TRUE(Ide->WaitForRunToSettle());
  // Without these two checks the expectations at the end would also hold if the first run had
  // produced nothing.
  ASSERT_TRUE(Ide->ResultsExplorerRoot());
  ASSERT_GT(Model(Ide->ResultsExplorer()).rowCount(), 0);

  // The multiplication lacks its right operand, so the compile fails and leaves messages.
  Ide->CurrentMemo()->Memo()->SetText("let n : Integer = 6 *\n");
  EXPECT_FALSE(Ide->Compile(false));
  EXPECT_FALSE(Ide->MessageLines().empty());
  // The root has to go from the environment and from the tree's model alike; if only one were
  // cleared, the old rows could stay on view or come back at the next rebuild.
  EXPECT_FALSE(Ide->ResultsExplorerRoot());
  EXPECT_FALSE(Model(Ide->ResultsExplorer()).Root());
  EXPECT_EQ(Model(Ide->ResultsExplorer()).rowCount(), 0);
}

}  // namespace
}  // namespace halyard
