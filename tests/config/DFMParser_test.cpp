// The form-description parser: headers, every kind of value, the errors that stop a run and the
// size and depth limits.
#include "config/DFMParser.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "config/ConfigExceptions.h"


namespace halyard {
namespace {

using VT = TDFMObjectPropertyValueType;

struct ParseRun {
  bool Ok = false;
  TRef<IDFMResource> Resource;
  std::vector<std::string> Log;
};

ParseRun Parse(std::string_view text) {
  ParseRun run;
  TRef<IDFMParserEngine> engine =
      NewDFMParserEngine([&run](const std::string& message) { run.Log.push_back(message); });
  run.Ok = engine->Execute(text, run.Resource);
  return run;
}

std::string LastLog(const ParseRun& run) { return run.Log.empty() ? "" : run.Log.back(); }

// The one property of the root object of `object T\n<property>\nend`.
TRef<IDFMObjectPropertyValue> ValueOf(const std::string& property) {
  ParseRun run = Parse("object T\n" + property + "\nend");
  EXPECT_TRUE(run.Ok) << LastLog(run);
  if (!run.Ok) return nullptr;
  TRef<IDFMObjectPropertyList> properties = run.Resource->Parent()->Properties();
  EXPECT_EQ(properties->Count(), 1);
  return properties->GetItem(0)->Value();
}

TEST(DFMParser, HeaderForms) {
  struct Case {
    const char* Text;
    const char* Name;
    const char* Class;
    bool Inherited, Inline;
  } cases[] = {
      {"object Form1: TForm1 [2]\nend", "Form1", "TForm1", false, false},
      {"object TForm1\nend", "", "TForm1", false, false},
      {"INHERITED Frame1 : TFrame1\nEND", "Frame1", "TFrame1", true, false},
      {"inline Panel9: TPanel end", "Panel9", "TPanel", false, true},
      {"\xEF\xBB\xBFobject A: TA end trailing text is not read (", "A", "TA", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    std::string_view text(c.Text);
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    ParseRun run = Parse(text);
    ASSERT_TRUE(run.Ok) << LastLog(run);
    TRef<IDFMObject> root = run.Resource->Parent();
    EXPECT_EQ(root->NameOfObject(), c.Name);
    EXPECT_EQ(root->NameOfClass(), c.Class);
    EXPECT_EQ(run.Resource->NameOfClass(), c.Class);
    EXPECT_EQ(root->IsInherited(), c.Inherited);
    EXPECT_EQ(root->IsInline(), c.Inline);
    EXPECT_EQ(root->Properties()->Count(), 0);
    EXPECT_EQ(root->Children()->Count(), 0);
    EXPECT_EQ(run.Resource->Filename(), "");
  }
}

TEST(DFMParser, ScalarValues) {
  struct Case {
    const char* Property;
    VT Type;
    const char* Text;  // string values
    std::int32_t Integer;
    bool Boolean;
  } cases[] = {
      {"Caption = 'It''s ' + 'done'", VT::vtString, "It's done", 0, false},
      {"Caption = 'A'#13#10'B'", VT::vtString, "A\r\nB", 0, false},
      {"Caption = #$41'b'#67", VT::vtString, "AbC", 0, false},
      {"Caption = 'caf'#233", VT::vtString, "caf\xC3\xA9", 0, false},
      {"Caption =\n  'one' +\n  'two'", VT::vtString, "onetwo", 0, false},
      {"Visible = TRUE", VT::vtBoolean, "", 0, true},
      {"Visible = false", VT::vtBoolean, "", 0, false},
      {"Color = clBtnFace", VT::vtString, "clBtnFace", 0, false},
      {"ActiveControl = Form1.Button1", VT::vtString, "Form1.Button1", 0, false},
      {"Width = $FFFFFFFF", VT::vtInteger, "", -1, false},
      {"Left = -12", VT::vtInteger, "", -12, false},
      {"Tag = 4294967297", VT::vtInteger, "", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Property);
    TRef<IDFMObjectPropertyValue> value = ValueOf(c.Property);
    ASSERT_TRUE(value);
    ASSERT_EQ(value->ValueType(), c.Type);
    if (c.Type == VT::vtString) { EXPECT_EQ(value->AsString(), c.Text); }
    if (c.Type == VT::vtInteger) { EXPECT_EQ(value->AsInteger(), c.Integer); }
    if (c.Type == VT::vtBoolean) { EXPECT_EQ(value->AsBoolean(), c.Boolean); }
  }
  EXPECT_DOUBLE_EQ(ValueOf("Scale = 1.25")->AsExtended(), 1.25);
  EXPECT_EQ(ValueOf("Data = {0aFF 10}")->AsBinary(), std::string("\x0a\xff\x10", 3));
}

TEST(DFMParser, ListsSetsAndCollections) {
  ParseRun run = Parse(
      "object F: TF\n"
      "  Items.Strings = (\n    'one'\n    'two')\n"
      "  Mixed = ('a' 1 (2 3))\n"
      "  Anchors = []\n"
      "  Options = [goEditing, goTabs]\n"
      "  Chars = ['A', 7, $1F, '']\n"
      "  Columns = <\n"
      "    item\n      Caption = 'x'\n      Width = 5\n    end\n"
      "    item [1]\n      Caption = 'y'\n      Width = 6\n    end>\n"
      "end\n");
  ASSERT_TRUE(run.Ok) << LastLog(run);
  TRef<IDFMObjectPropertyList> props = run.Resource->Parent()->Properties();
  ASSERT_EQ(props->Count(), 6);

  EXPECT_EQ(props->GetItem(0)->Name(), "Items.Strings");
  TRef<IDFMObjectPropertyValueListObject> strings = props->GetItem(0)->Value()->AsList();
  ASSERT_EQ(strings->Count(), 2);
  EXPECT_EQ(strings->GetItem(1)->AsString(), "two");
  VT same = VT::vtSet;
  EXPECT_TRUE(strings->SameValueType(same));
  EXPECT_EQ(same, VT::vtString);

  TRef<IDFMObjectPropertyValueListObject> mixed = props->GetItem(1)->Value()->AsList();
  ASSERT_EQ(mixed->Count(), 3);
  EXPECT_FALSE(mixed->SameValueType());
  EXPECT_EQ(mixed->GetItem(2)->AsList()->GetItem(1)->AsInteger(), 3);

  EXPECT_TRUE(props->GetItem(2)->Value()->AsSet().empty());
  EXPECT_EQ(props->GetItem(3)->Value()->AsSet(), (std::vector<std::string>{"goEditing", "goTabs"}));
  EXPECT_EQ(props->GetItem(4)->Value()->AsSet(),
            (std::vector<std::string>{"#65", "7", "$1F", "#0"}));

  TRef<IDFMObjectPropertyList> columns = props->GetItem(5)->Value()->AsCollection();
  ASSERT_EQ(columns->Count(), 4);
  EXPECT_EQ(columns->GetItem(2)->Name(), "Caption");
  EXPECT_EQ(columns->GetItem(2)->Value()->AsString(), "y");
  EXPECT_EQ(columns->GetItem(3)->Value()->AsInteger(), 6);
}

TEST(DFMParser, ChildrenInWrittenOrder) {
  ParseRun run = Parse(
      "object F: TF\n Caption = 'f'\n"
      " object P: TPanel\n  object L: TLabel\n   Caption = 'l'\n  end\n end\n"
      " inherited B: TButton\n end\nend");
  ASSERT_TRUE(run.Ok) << LastLog(run);
  TRef<IDFMObjectList> children = run.Resource->Parent()->Children();
  ASSERT_EQ(children->Count(), 2);
  EXPECT_EQ(children->GetItem(0)->Children()->GetItem(0)->NameOfClass(), "TLabel");
  EXPECT_TRUE(children->GetItem(1)->IsInherited());
  EXPECT_EQ(run.Log.front(), "Start parsing engine.");
  EXPECT_EQ(run.Log.back(), "Stop parsing engine.");
}

TEST(DFMParser, FailuresAnswerFalseWithOneLine) {
  struct Case {
    const char* Text;
    const char* Logged;
  } cases[] = {
      {"object F: TF\n object C: TC\n end\n Caption = 'late'\nend",
       "FAILED to parse DFM. EDFMParserError: OBJECT expected on line 4"},
      {"object F: TF\n Items = ('a'\n", "FAILED to parse DFM. EDFMParserError: "
                                        "Invalid property value on line 3"},
      {"thing F: TF end", "FAILED to parse DFM. EDFMParserError: OBJECT expected on line 1"},
      {"object F: TF\n Caption 'x'\nend", "FAILED to parse DFM. EDFMParserError: "
                                          "'=' expected on line 2"},
      {"object F: TF\n Caption = 'x' + 3\nend", "FAILED to parse DFM. EDFMParserError: "
                                                "String expected on line 2"},
      {"object F: TF\n Caption = 'x\n'\nend", "FAILED to parse DFM. EDFMParserError: "
                                              "Invalid string constant on line 2"},
      {"object F: TF\n Caption = ,\nend", "FAILED to parse DFM. EDFMParserError: "
                                          "Invalid property value on line 2"},
      {"object F: TF\n S = [a b]\nend", "FAILED to parse DFM. EDFMParserError: "
                                        "',' expected on line 2"},
      {"object F: TF\n S = [(]\nend", "FAILED to parse DFM. EDFMParserError: "
                                      "Identifier expected on line 2"},
      {"object F: TF\n C = <thing end>\nend", "FAILED to parse DFM. EDFMParserError: "
                                              "item expected on line 2"},
      {"object F: TF\n D = {0A1}\nend", "FAILED to parse DFM. EDFMParserError: "
                                        "Invalid binary value on line 2"},
      {"object F: TF\n 9 = 1\nend", "FAILED to parse DFM. EDFMParserError: "
                                    "Identifier expected on line 2"},
      {"object F: TF\n", "FAILED to parse DFM. EDFMParserError: Identifier expected on line 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    ParseRun run = Parse(c.Text);
    EXPECT_FALSE(run.Ok);
    EXPECT_FALSE(run.Resource);
    EXPECT_EQ(LastLog(run), c.Logged);
  }
}

TEST(DFMParser, RefusesHugeAndDeepInput) {
  std::string huge = "object F: TF\n Caption = '" + std::string(4 * 1024 * 1024, 'a') + "'\nend";
  ParseRun big = Parse(huge);
  EXPECT_FALSE(big.Ok);
  EXPECT_EQ(LastLog(big), "FAILED to parse DFM. EDFMParserError: Form description too large");

  std::string deepObjects;
  for (int i = 0; i < 300; ++i) deepObjects += "object A: TA\n";
  for (int i = 0; i < 300; ++i) deepObjects += "end\n";
  std::string deepLists = "object F: TF\n L = " + std::string(100000, '(');
  for (const std::string& text : {deepObjects, deepLists}) {
    ParseRun run = Parse(text);
    EXPECT_FALSE(run.Ok);
    EXPECT_NE(LastLog(run).find("Form description nested too deeply on line"), std::string::npos)
        << LastLog(run);
  }

  std::string allowed;
  for (int i = 0; i < 256; ++i) allowed += "object A: TA\n";
  for (int i = 0; i < 256; ++i) allowed += "end\n";
  EXPECT_TRUE(Parse(allowed).Ok);
}

TEST(DFMParser, WrongAccessorNamesBothKinds) {
  TRef<IDFMObjectPropertyValue> value = NewDFMObjectPropertyValue(VT::vtInteger);
  ExpectRaises<EDFMObjectPropertyValue>(
      [&] { value->AsString(); },
      "Value type read error: value type is \"integer\", not \"string\".");
  ExpectRaises<EDFMObjectPropertyValue>(
      [&] { value->SetAsBoolean(true); },
      "Value type write error: value type is \"integer\", not \"boolean\".");
  EXPECT_TRUE(value->IsValueType(VT::vtInteger));
  TRef<IDFMObjectPropertyValueListObject> list =
      NewDFMObjectPropertyValue(VT::vtList)->AsList();
  EXPECT_FALSE(list->SameValueType());
  ExpectRaises<EListError>([&] { list->GetItem(0); }, "List index out of bounds (0)");
}

TEST(DFMParser, FilesAndRegisteredDescriptions) {
  ScopedFolder folder;
  const std::string path = folder.Path() + "/page.dfm";
  std::ofstream(path) << "object Page: TPage\n Caption = 'From file'\nend\n";
  const std::string binary = folder.Path() + "/binary.dfm";
  std::ofstream(binary) << "TPF0\x01";

  TRef<IDFMParser> parser = NewDFMParser();
  TRef<IDFMResource> resource;
  ASSERT_TRUE(parser->ExecuteFile(path, resource));
  EXPECT_EQ(resource->Filename(), path);
  EXPECT_FALSE(parser->ExecuteFile(folder.Path() + "/missing.dfm", resource));
  EXPECT_FALSE(resource);
  EXPECT_FALSE(parser->ExecuteFile(binary, resource));

  RegisterFormDescription("TSomePage", "object SomePage: TSomePage\nend");
  EXPECT_TRUE(parser->ExecuteResource("tsomepage", resource));
  EXPECT_EQ(resource->Parent()->NameOfObject(), "SomePage");
  UnregisterFormDescription("TSomePage");
  EXPECT_FALSE(parser->ExecuteResource("TSomePage", resource));
}

}  // namespace
}  // namespace halyard
