// Form-property persistence: the item lines, each property kind written and read, the rules for
// lines that cannot be served, and a round trip through the framework's user settings.
#include "ui/ebIniOut.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCursor>
#include <QWidget>
#include <functional>

#include "UiTestSupport.h"
#include "core/Exception.h"
#include "core/ebFrame.h"

namespace halyard {

// An unnamed object held by a property; it is kept as its own properties.
class TSampleSettings : public QObject {
  Q_OBJECT
  Q_PROPERTY(int Width MEMBER Width)
  Q_PROPERTY(QString Label MEMBER Label)
  Q_PROPERTY(QObject* Link MEMBER Link)
  Q_PROPERTY(int After MEMBER After)
 public:
  int Width = 0;
  QString Label;
  // An object-valued property in the middle of the list. Loading applies the values up to here and
  // none behind it, which is why After follows it.
  QObject* Link = nullptr;
  int After = 0;
};

// A component with one property of every kind.
class TSamplePanel : public QWidget {
  Q_OBJECT
 public:
  enum TMode { mdFirst, mdSecond, mdThird };
  // Q_ENUM puts the value names into the meta-object. Modes are stored by name, such as mdThird,
  // so without it there would be no names to write or look up.
  Q_ENUM(TMode)
  enum TOption { optA = 1, optB = 2, optC = 4 };
  // Each option is a bit of its own, so a set is a sum: optB with optC is 2 + 4 = 6, stored as
  // [optB,optC].
  Q_DECLARE_FLAGS(TOptions, TOption)
  Q_FLAG(TOptions)

  Q_PROPERTY(int Position MEMBER Position)
  Q_PROPERTY(bool Flag MEMBER Flag)
  Q_PROPERTY(TMode Mode MEMBER Mode)
  Q_PROPERTY(TOptions Options READ GetOptions WRITE SetOptions)
  Q_PROPERTY(double Ratio MEMBER Ratio)
  Q_PROPERTY(QString Title MEMBER Title)
  Q_PROPERTY(QStringList Lines MEMBER Lines)
  Q_PROPERTY(QColor Colour MEMBER Colour)
  Q_PROPERTY(QChar Letter MEMBER Letter)
  Q_PROPERTY(QObject* Partner MEMBER Partner)
  Q_PROPERTY(TSampleSettings* Settings MEMBER Settings)
  Q_PROPERTY(qint64 Big MEMBER Big)

 public:
  using QWidget::QWidget;
  TOptions GetOptions() const { return Options; }
  void SetOptions(TOptions value) { Options = value; }
  int Position = 0;
  bool Flag = false;
  TMode Mode = mdFirst;
  TOptions Options;
  double Ratio = 0;
  QString Title;
  QStringList Lines;
  QColor Colour = QColor(0, 0, 0);
  QChar Letter = QChar(' ');
  // A plain pointer that owns nothing. A named object like this one is stored by its object name.
  QObject* Partner = nullptr;
  // Not owned either: a test may point it at a local object, which must stay alive while Save or
  // Load runs.
  TSampleSettings* Settings = nullptr;
  qint64 Big = 0;
  // Counts the runs of Explode. It is not a property, so Load has no way to set it.
  int Exploded = 0;

 public slots:
  // As a slot it can be found by name in the meta-object, just as a property can. The counter
  // reveals whether an item line naming it led to a call.
  void Explode() { ++Exploded; }
};
// Makes optB | optC a TOptions instead of an int, which could not be assigned to Options. It has
// to stand outside the class, after the flags type is complete.
Q_DECLARE_OPERATORS_FOR_FLAGS(TSamplePanel::TOptions)

// The form of the example line: its class name without the first letter is "CodesForm".
class TCodesForm : public QWidget {
  Q_OBJECT
 public:
  // Both objects are children of the form, so Qt deletes them with it. The object names matter:
  // item lines find the panel as splmain, and Partner is stored and found again as partner.
  TCodesForm() {
    Panel = new TSamplePanel(this);
    Panel->setObjectName("splmain");
    auto* partner = new QObject(this);
    partner->setObjectName("partner");
  }
  TSamplePanel* Panel;
};

namespace {

class IniOutTest : public ::testing::Test {
 protected:
  // Qt needs an application object before any widget is built, and each fixture below builds a
  // form.
  void SetUp() override { EnsureApplication(); }

  // A form with the given item lines and the fake store.
  struct TFixture {
    TCodesForm Form;
    // Gets the form as its parent, which Load and Save depend on.
    TIniOut* IniOut;
    TRef<TFakeStorage> Storage{new TFakeStorage};
    TFixture(std::initializer_list<const char*> lines) {
      IniOut = new TIniOut(&Form);
      for (const char* line : lines) IniOut->Items().Add(line);
      // The component gets its own reference to the same store under the interface type, while
      // Storage keeps the concrete type so that tests can plant text and inspect what was written.
      IniOut->SetStorage(TRef<IebStorage>(Storage.get()));
    }
  };
};

TEST_F(IniOutTest, ItemLinesSplitIntoTrimmedFields) {
  struct Case {
    const char* line;
    TIniOutLine expected;
    // True for the lines here that name a component and a property. The two that name neither do
    // not count, even where a default is given.
    bool counts;
  };
  // LoadOnly comes from the seventh field: the first line has 1 in the sixth and 0 in the seventh
  // and gives false, while the second has an empty sixth and " 1 " in the seventh and gives true.
  // Blanks and tabs around a field are dropped, and missing trailing fields come out empty or
  // false.
  const Case cases[] = {
      {"splmain;Position;;CodesForm;SpMain;1;0",
       {"splmain", "Position", "", "CodesForm", "SpMain", false},
       true},
      {"  grid ;\tWidth ; 120 ; Sizes ; GridWidth ;; 1 ",
       {"grid", "Width", "120", "Sizes", "GridWidth", true},
       true},
      {"panel;Flag", {"panel", "Flag", "", "", "", false}, true},
      {";;default;;", {"", "", "default", "", "", false}, false},
      {"", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const TIniOutLine line = ParseIniOutLine(c.line);
    EXPECT_EQ(line.Component, c.expected.Component);
    EXPECT_EQ(line.Property, c.expected.Property);
    EXPECT_EQ(line.Default, c.expected.Default);
    EXPECT_EQ(line.Section, c.expected.Section);
    EXPECT_EQ(line.Key, c.expected.Key);
    EXPECT_EQ(line.LoadOnly, c.expected.LoadOnly);
    EXPECT_EQ(line.Counts(), c.counts);
  }
}

// Each case saves from one form and loads into a second, fresh one that shares only the store, so
// a restored value must have passed through the stored text.
TEST_F(IniOutTest, EveryKindOfValueRoundTrips) {
  struct Case {
    const char* property;
    std::function<void(TCodesForm&)> set;
    const char* stored;
    // Each value set differs from what a new panel starts with, so a property that was not read
    // back fails here. Big is the reverse: it must still be 0.
    std::function<bool(TCodesForm&)> restored;
  };
  // The lowercase flag entry reaches the property Flag, so names match without regard to case.
  // cursor is a property inherited from QWidget. The semicolon in Title is kept, because only item
  // lines are split at semicolons. Partner is looked up by name in the form being loaded, so the
  // second form gets its own partner, not the first one's.
  const Case cases[] = {
      {"Position", [](TCodesForm& f) { f.Panel->Position = 150; }, "150",
       [](TCodesForm& f) { return f.Panel->Position == 150; }},
      {"flag", [](TCodesForm& f) { f.Panel->Flag = true; }, "1",
       [](TCodesForm& f) { return f.Panel->Flag; }},
      {"Mode", [](TCodesForm& f) { f.Panel->Mode = TSamplePanel::mdThird; }, "mdThird",
       [](TCodesForm& f) { return f.Panel->Mode == TSamplePanel::mdThird; }},
      {"Options", [](TCodesForm& f) { f.Panel->Options = TSamplePanel::optB | TSamplePanel::optC; },
       "[optB,optC]",
       [](TCodesForm& f) { return f.Panel->Options == (TSamplePanel::optB | TSamplePanel::optC); }},
      {"Ratio", [](TCodesForm& f) { f.Panel->Ratio = 2.5; }, "2.5",
       [](TCodesForm& f) { return f.Panel->Ratio == 2.5; }},
      {"Title", [](TCodesForm& f) { f.Panel->Title = "Hello; wörld"; }, "Hello; wörld",
       [](TCodesForm& f) { return f.Panel->Title == "Hello; wörld"; }},
      {"Lines",
       [](TCodesForm& f) {
         // List entries are joined with a bar, and the blank inside the second entry survives.
         f.Panel->Lines = {"a", "b c"};
       },
       "a|b c",
       [](TCodesForm& f) {
         return f.Panel->Lines == QStringList{"a", "b c"};
       }},
      {"Colour", [](TCodesForm& f) { f.Panel->Colour = QColor(255, 0, 0); }, "clRed",
       [](TCodesForm& f) { return f.Panel->Colour == QColor(255, 0, 0); }},
      {"Letter", [](TCodesForm& f) { f.Panel->Letter = QChar('x'); }, "x",
       [](TCodesForm& f) { return f.Panel->Letter == QChar('x'); }},
      {"Partner", [](TCodesForm& f) { f.Panel->Partner = f.findChild<QObject*>("partner"); },
       "partner",
       [](TCodesForm& f) { return f.Panel->Partner == f.findChild<QObject*>("partner"); }},
      {"cursor", [](TCodesForm& f) { f.Panel->setCursor(Qt::WaitCursor); }, "crHourGlass",
       [](TCodesForm& f) { return f.Panel->cursor().shape() == Qt::WaitCursor; }},
      // 64-bit integers are not kept: written empty, never read.
      {"Big", [](TCodesForm& f) { f.Panel->Big = 7; }, "",
       [](TCodesForm& f) { return f.Panel->Big == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    const std::string line = std::string("splmain;") + c.property + ";;Panel;Key";
    TFixture saved({line.c_str()});
    c.set(saved.Form);
    saved.IniOut->Save();
    // The fallback tells a key that was never written from one written empty. Big needs the
    // difference: it must exist and hold an empty text.
    EXPECT_EQ(saved.Storage->ReadString("Panel", "Key", "<none>"), c.stored);
    EXPECT_EQ(saved.Storage->UpdateCount, 1);

    TFixture loaded({line.c_str()});
    // Replaces the empty store made by the fixture with the one just saved to. It has to happen
    // before Load.
    loaded.IniOut->SetStorage(TRef<IebStorage>(saved.Storage.get()));
    loaded.IniOut->Load();
    EXPECT_TRUE(c.restored(loaded.Form));
  }
}

// The text is planted in the store by hand, so spellings that Save would not produce can be tried
// as well.
TEST_F(IniOutTest, ReadingFollowsTheTextRulesOfEachKind) {
  struct Case {
    const char* property;
    const char* text;
    // Sets the value before loading. Where text is expected to be refused, this value must
    // survive; where it is accepted, it shows that the load changed something.
    std::function<void(TSamplePanel&)> start;
    std::function<bool(TSamplePanel&)> expected;
  };
  auto flagIs = [](bool value) { return [value](TSamplePanel& p) { return p.Flag == value; }; };
  // Used with the opposite of the expected flag, so a load that does nothing cannot pass.
  auto startFlag = [](bool value) { return [value](TSamplePanel& p) { p.Flag = value; }; };
  auto position42 = [](TSamplePanel& p) { p.Position = 42; };
  // Text that cannot be read leaves the property alone: "abc" keeps 42, "1,5" keeps 3 because a
  // comma is no decimal point, and unknown mode or colour names keep the old value. An empty text
  // for Lines does count and clears the list. Options picks known names out of any text and
  // replaces the old set, so optA goes and optC remains. A colour number has red in its lowest
  // byte: 197121 = 3 * 65536 + 2 * 256 + 1 gives red 1, green 2, blue 3.
  const Case cases[] = {
      {"Flag", "Yes", startFlag(false), flagIs(true)},
      {"Flag", "true", startFlag(false), flagIs(true)},
      {"Flag", "y", startFlag(false), flagIs(true)},
      {"Flag", "0", startFlag(true), flagIs(false)},
      {"Flag", "no", startFlag(true), flagIs(false)},
      {"Flag", "False", startFlag(true), flagIs(false)},
      {"Options", "keep optC only", [](TSamplePanel& p) { p.Options = TSamplePanel::optA; },
       [](TSamplePanel& p) { return p.Options == TSamplePanel::TOptions(TSamplePanel::optC); }},
      {"Position", "abc", position42, [](TSamplePanel& p) { return p.Position == 42; }},
      {"Position", "-17", position42, [](TSamplePanel& p) { return p.Position == -17; }},
      {"Mode", "MDSECOND", [](TSamplePanel&) {},
       [](TSamplePanel& p) { return p.Mode == TSamplePanel::mdSecond; }},
      {"Mode", "mdNowhere", [](TSamplePanel& p) { p.Mode = TSamplePanel::mdThird; },
       [](TSamplePanel& p) { return p.Mode == TSamplePanel::mdThird; }},
      {"Colour", "197121", [](TSamplePanel&) {},
       [](TSamplePanel& p) { return p.Colour == QColor(1, 2, 3); }},
      {"Colour", "clblue", [](TSamplePanel&) {},
       [](TSamplePanel& p) { return p.Colour == QColor(0, 0, 255); }},
      {"Colour", "clNoSuchColour", [](TSamplePanel& p) { p.Colour = QColor(9, 9, 9); },
       [](TSamplePanel& p) { return p.Colour == QColor(9, 9, 9); }},
      {"cursor", "crHandPoint", [](TSamplePanel&) {},
       [](TSamplePanel& p) { return p.cursor().shape() == Qt::PointingHandCursor; }},
      {"Ratio", "1,5", [](TSamplePanel& p) { p.Ratio = 3; },
       [](TSamplePanel& p) { return p.Ratio == 3; }},
      {"Partner", "nobody", [](TSamplePanel&) {},
       [](TSamplePanel& p) { return p.Partner == nullptr; }},
      {"Lines", "", [](TSamplePanel& p) { p.Lines = {"old"}; },
       [](TSamplePanel& p) { return p.Lines.isEmpty(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.property) + " <- '" + c.text + "'");
    const std::string line = std::string("splmain;") + c.property + ";;Panel;Key";
    TFixture fixture({line.c_str()});
    c.start(*fixture.Form.Panel);
    // Section and key must match the fourth and fifth fields of the item line above, or Load would
    // not find the text.
    fixture.Storage->WriteString("Panel", "Key", c.text);
    fixture.IniOut->Load();
    EXPECT_TRUE(c.expected(*fixture.Form.Panel));
  }
}

TEST_F(IniOutTest, ExampleLineKeepsTheSplitterPositionAndSkipsEmptyDefaults) {
  TFixture fixture({"splmain;Position;;CodesForm;SpMain;1;0"});
  fixture.Form.Panel->Position = 230;
  // The store is still empty and the line has no default, so there is nothing to apply and 230
  // stays.
  fixture.IniOut->Load();
  EXPECT_EQ(fixture.Form.Panel->Position, 230);
  fixture.IniOut->Save();
  EXPECT_EQ(fixture.Storage->ReadString("CodesForm", "SpMain", "<none>"), "230");

  // With 77 in the third field, the same missing key now sets the position. The line ends after
  // the key, as the later fields may be left out.
  TFixture withDefault({"splmain;Position;77;CodesForm;SpMain"});
  withDefault.IniOut->Load();
  EXPECT_EQ(withDefault.Form.Panel->Position, 77);
}

TEST_F(IniOutTest, LoadOnlyLinesAreNeverSaved) {
  TFixture fixture({"splmain;Position;;Sizes;Loaded;;1", "splmain;Ratio;;Sizes;Saved;;0"});
  fixture.Storage->WriteString("Sizes", "Loaded", "64");
  fixture.IniOut->Load();
  EXPECT_EQ(fixture.Form.Panel->Position, 64);
  // Moves the value away from the stored 64, so a save of the load-only line would show up as 99.
  fixture.Form.Panel->Position = 99;
  fixture.IniOut->Save();
  EXPECT_EQ(fixture.Storage->ReadString("Sizes", "Loaded", ""), "64");
  // The second line proves that Save did run: Ratio was never set and is written as 0.
  EXPECT_EQ(fixture.Storage->ReadString("Sizes", "Saved", "<none>"), "0");
}

TEST_F(IniOutTest, TheFormItselfIsNamedByItsClassNameWithoutTheFirstLetter) {
  // Qt reports the class as halyard::TCodesForm, so the namespace has to go as well as the T
  // before codesform can match. Case is ignored, but the full class name in the second line finds
  // nothing.
  TFixture fixture({"codesform;windowTitle;;Form;Title", "TCodesForm;windowTitle;;Form;Other"});
  fixture.Form.setWindowTitle("Code comparison");
  fixture.IniOut->Save();
  EXPECT_EQ(fixture.Storage->ReadString("Form", "Title", "<none>"), "Code comparison");
  EXPECT_EQ(fixture.Storage->ReadString("Form", "Other", "<none>"), "<none>");
}

TEST_F(IniOutTest, LinesThatCannotBeServedAreSkippedAndMethodsNeverRun) {
  // In order: an unknown component, an unknown property, two slots, a section where the store
  // fails, and one good line. The good one comes last to show that the failures before it do not
  // end the run.
  TFixture fixture({
      "nosuchpanel;Position;;S;A",
      "splmain;NoSuchProperty;;S;B",
      "splmain;Explode;;S;C",
      "splmain;deleteLater;;S;D",
      "splmain;Position;;Broken;E",
      "splmain;Position;;S;F",
  });
  fixture.Storage->FailSection = "Broken";
  fixture.Form.Panel->Position = 5;
  fixture.IniOut->Save();
  // Skipped lines leave no trace in the store, not even an empty value under their keys.
  EXPECT_EQ(fixture.Storage->Values().size(), 1u);
  EXPECT_EQ(fixture.Storage->ReadString("S", "F", ""), "5");
  // One Save counts as one update, however many lines it has and even when one of them fails.
  EXPECT_EQ(fixture.Storage->UpdateCount, 1);

  // Gives the slot lines a text to load, so they are not passed over merely because their keys are
  // missing.
  fixture.Storage->WriteString("S", "C", "Explode");
  fixture.Storage->WriteString("S", "D", "deleteLater");
  fixture.Storage->WriteString("S", "F", "12");
  fixture.IniOut->Load();
  EXPECT_EQ(fixture.Form.Panel->Position, 12);
  EXPECT_EQ(fixture.Form.Panel->Exploded, 0);
}

TEST_F(IniOutTest, RequiresAFormAsParent) {
  auto storage = MakeRef<TFakeStorage>();
  // It has a store and a valid line, so the missing parent is what makes the calls throw.
  TIniOut alone;
  alone.SetStorage(TRef<IebStorage>(storage.get()));
  alone.Items().Add("splmain;Position;;S;K");
  EXPECT_THROW(alone.Load(), EInvalidCast);
  EXPECT_THROW(alone.Save(), EInvalidCast);

  TCodesForm form;
  // A widget as parent is not enough, since the panel is only a child of the form. Declared after
  // the form, this object is destroyed first, while the panel still exists.
  TIniOut onChild(form.Panel);
  onChild.SetStorage(TRef<IebStorage>(storage.get()));
  try {
    onChild.Save();
    FAIL() << "expected EInvalidCast";
  } catch (const EInvalidCast& e) {
    EXPECT_EQ(e.Message(), "Invalid class typecast");
  }
}

TEST_F(IniOutTest, UnnamedObjectsAreKeptAsTheirPropertiesUpToTheFirstObject) {
  TFixture fixture({"splmain;Settings;;S;K"});
  // It has no object name, so there is nothing to refer to it by and its property values are
  // stored instead.
  TSampleSettings settings;
  settings.Width = 5;
  settings.Label = "x";
  settings.After = 9;
  fixture.Form.Panel->Settings = &settings;
  // Values are joined with bars: the empty objectName gives the leading bar, and the null Link
  // gives the empty place before 9. Saving goes past Link to After, unlike loading.
  fixture.IniOut->Save();
  // objectName, Width, Label, Link, After
  EXPECT_EQ(fixture.Storage->ReadString("S", "K", ""), "|5|x||9");

  fixture.Storage->WriteString("S", "K", "|7|y||11");
  fixture.IniOut->Load();
  EXPECT_EQ(settings.Width, 7);
  EXPECT_EQ(settings.Label, "y");
  // Still 9 although the text offers 11, because reading stopped at Link.
  EXPECT_EQ(settings.After, 9);
}

TEST_F(IniOutTest, RoundTripThroughTheFrameworksUserSettings) {
  TUiFramework framework;
  {
    // This form is gone before the second is made, so the values can only travel through the user
    // settings.
    TCodesForm form;
    auto* iniOut = new TIniOut(&form);
    iniOut->Items().Add("splmain;Position;;CodesForm;SpMain;1;0");
    iniOut->Items().Add("splmain;Title;;CodesForm;Title");
    form.Panel->Position = 321;
    form.Panel->Title = "Compare";
    // No store was set on this component, so it falls back to the framework's user storage.
    iniOut->Save();
  }
  EXPECT_EQ(Framework()->UserStorage()->ReadString("CodesForm", "SpMain", ""), "321");
  TCodesForm form;
  auto* iniOut = new TIniOut(&form);
  // The item lines are not part of what is saved, so the new component must be given them again.
  iniOut->Items().Add("splmain;Position;;CodesForm;SpMain;1;0");
  iniOut->Items().Add("splmain;Title;;CodesForm;Title");
  iniOut->Load();
  EXPECT_EQ(form.Panel->Position, 321);
  EXPECT_EQ(form.Panel->Title, "Compare");
  // Reads by section and key directly, without an item line. The fallback 0 differs from 321, so a
  // missing key would be noticed.
  EXPECT_EQ(iniOut->ReadIntegerIni("CodesForm", "SpMain", 0), 321);
}

}  // namespace
}  // namespace halyard

#include "ebIniOut_test.moc"
