// The model editor form offscreen: loading by the file's exact extension, the names "&Save"
// proposes, its two written forms with a reload, detail rows of the current class and member,
// and opening it from the development environment with and without a selected package.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QTableView>
#include <QToolBar>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "XML/RegisterXML.h"
#include "gello/Gello_rev2a_norwReduce.h"
#include "gello_ui/ide/FGelloIDE.h"
#include "gello_ui/models/FVMREditMain.h"
#include "rtti/RegisterRtti.h"
#include "rtti/model/RttiGlobals.h"
#include "rtti/model/RttiPackage.h"
#include "support/ScopedFolder.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

constexpr const char* kModelEditorVitals =
    "package Vitals\n"
    "class Reading\n"
    "systolic : Integer\n"
    "diastolic : Integer\n"
    "endpackage\n";

constexpr const char* kModelEditorSchema = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:tns="urn:order" targetNamespace="urn:order">
  <xs:complexType name="Order">
    <xs:sequence><xs:element name="count" type="xs:int"/></xs:sequence>
  </xs:complexType>
</xs:schema>
)";

std::string ModelEditorFileText(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> ModelEditorClassIds(TfrmGelloModel& form) {
  std::vector<std::string> ids;
  for (const TGelloClassRow& row : form.EditingModel()->CLASSES().Rows()) ids.push_back(row.CLASSID);
  return ids;
}

class GelloModelEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    RegisterXML();
    RegisterRtti();
    RegisterGello();
  }
  ScopedFolder Folder{"model-editor"};
};

TEST_F(GelloModelEditorTest, GelloSourceLoadsIntoTheTablesAndTheDetailFollowsTheCurrentRows) {
  TfrmGelloModel form;
  EXPECT_EQ(form.windowTitle().toStdString(), kModelEditorCaption);
  form.LoadFile(Folder.Write("vitals.gello_model", kModelEditorVitals));
  EXPECT_EQ(form.ModelStyle(), modelstyle_gello);
  EXPECT_EQ(form.LibraryName(), "Vitals");
  EXPECT_EQ(ModelEditorClassIds(form), std::vector<std::string>{"Reading"});
  form.SelectClass(0);
  ASSERT_EQ(form.MethodsGrid()->model()->rowCount(), 2);
  EXPECT_EQ(form.MethodsGrid()->model()->index(0, 1).data().toString().toStdString(), "systolic");

  // A member row added to the current class, with a parameter of its own.
  ASSERT_TRUE(form.AddMemberRow());
  QAbstractItemModel* members = form.MethodsGrid()->model();
  ASSERT_EQ(members->rowCount(), 3);
  members->setData(members->index(2, 1), "average", Qt::EditRole);
  members->setData(members->index(2, 2), "N", Qt::EditRole);
  members->setData(members->index(2, 3), "Real", Qt::EditRole);
  EXPECT_EQ(form.EditingModel()->MEMBERS().Rows().back().CLASS, "Reading");
  ASSERT_TRUE(form.AddParamRow());
  QAbstractItemModel* params = form.ParamsGrid()->model();
  params->setData(params->index(0, 2), "count", Qt::EditRole);
  params->setData(params->index(0, 3), "Integer", Qt::EditRole);
  EXPECT_EQ(form.EditingModel()->PARAMS().Rows().back().MEMBER, "average");
  EXPECT_EQ(form.EditingModel()->PARAMS().Rows().back().Position, 1);

  const std::string saved = Folder.File("again.gello_model");
  form.SaveToFile(saved);
  const std::string text = ModelEditorFileText(saved);
  EXPECT_NE(text.find("Package Vitals"), std::string::npos) << text;
  EXPECT_NE(text.find("average"), std::string::npos) << text;

  TfrmGelloModel reloaded;
  reloaded.LoadFile(saved);
  reloaded.SelectClass(0);
  EXPECT_EQ(reloaded.MethodsGrid()->model()->rowCount(), 3);
}

TEST_F(GelloModelEditorTest, TheExtensionIsComparedExactlyAndTheProposedNameFollowsTheKind) {
  TfrmGelloModel form;
  // A schema with a capital extension is read as GELLO source, which it is not.
  EXPECT_ANY_THROW(form.LoadFile(Folder.Write("order.XSD", kModelEditorSchema)));
  EXPECT_EQ(form.ModelStyle(), modelstyle_gello);

  form.LoadFile(Folder.Write("order.xsd", kModelEditorSchema));
  EXPECT_EQ(form.ModelStyle(), modelstyle_xsd);
  EXPECT_EQ(form.ProposedSaveName(), form.LibraryName() + ".gello_model");
  EXPECT_NE(form.EditingModel()->CLASSES().Count(), 0);

  // A compiled model proposes ".model".
  TRef<IRTTIGlobals> globals(TRTTIGlobals::Create("Globals").get());
  TRef<TRTTIPackage> order = TRTTIPackage::CreateFromXSD(Folder.File("order.xsd"), globals, false, true, nullptr, false);
  order->SaveToFile(Folder.File("order.model"));
  form.LoadFile(Folder.File("order.model"));
  EXPECT_EQ(form.ModelStyle(), modelstyle_xml);
  EXPECT_EQ(form.ProposedSaveName(), form.LibraryName() + ".model");
  EXPECT_EQ(form.ModelName(), Folder.File("order.model"));
  std::vector<std::string> asked;
  form.AskSaveFile = [&asked](const std::string& filter, std::string& fileName) {
    asked.push_back(filter + "|" + fileName);
    return false;
  };
  EXPECT_FALSE(form.Save());
  EXPECT_EQ(asked, std::vector<std::string>{std::string(kModelEditorSaveFilter) + "|" + form.ProposedSaveName()});
}

TEST_F(GelloModelEditorTest, SavingAsModelWritesThePackageXMLThatLoadsAgain) {
  TfrmGelloModel form;
  EXPECT_FALSE(form.Save()) << "nothing to save before a load or New";
  form.LoadFile(Folder.Write("vitals.gello_model", kModelEditorVitals));
  const std::string saved = Folder.File("Vitals.model");
  form.SaveToFile(saved);
  const std::string text = ModelEditorFileText(saved);
  EXPECT_NE(text.find("<GELLO"), std::string::npos) << text;
  EXPECT_NE(text.find("kind=\"Package\""), std::string::npos) << text;
  EXPECT_NE(text.find("name=\"Vitals\""), std::string::npos) << text;
  EXPECT_NE(text.find("<members"), std::string::npos) << text;
  EXPECT_NE(text.find("<imports"), std::string::npos) << text;

  TfrmGelloModel reloaded;
  reloaded.LoadFile(saved);
  EXPECT_EQ(ModelEditorClassIds(reloaded), std::vector<std::string>{"Reading"});
  reloaded.SelectClass(0);
  EXPECT_EQ(reloaded.MethodsGrid()->model()->rowCount(), 2);

  // "&New" empties the tables.
  reloaded.New();
  EXPECT_EQ(reloaded.EditingModel()->CLASSES().Count(), 0);
  EXPECT_EQ(reloaded.ClassesGrid()->model()->rowCount(), 0);
}

TEST_F(GelloModelEditorTest, TheEnvironmentOpensTheFormOnlyOnASelectedPackage) {
  TGELLO_IDE ide(Folder.Path());
  std::vector<std::string> warnings;
  ide.Prompts().ShowWarning = [&warnings](const std::string& caption, const std::string& message) {
    warnings.push_back(caption + ": " + message);
  };
  int shown = 0;
  bool toolBarHidden = false;
  std::vector<std::string> classes;
  ide.ModelEditorShown = [&](TfrmGelloModel& form) {
    ++shown;
    toolBarHidden = form.ToolBar()->isHidden();
    classes = ModelEditorClassIds(form);
  };
  ide.Action("actEditModel")->trigger();
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(warnings, std::vector<std::string>{std::string(kModelEditorWarningCaption) + ": " +
                                               kSelectModelWarning});

  TRef<IRTTIGlobals> globals(TRTTIGlobals::Create("Globals").get());
  TRef<IRTTIPackage> order(TRTTIPackage::CreateFromXSD(Folder.Write("order.xsd", kModelEditorSchema), globals, false,
                                                       true, nullptr, false)
                               .get());
  ide.ModelCommands().Host().SelectedPackage = [&order] { return order; };
  ide.Action("actEditModel")->trigger();
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(toolBarHidden);
  EXPECT_FALSE(classes.empty());
  EXPECT_EQ(warnings.size(), 1u);
}

}  // namespace
}  // namespace halyard
