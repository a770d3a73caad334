// Tabular replies into list views: columns from the RDF (kept when they repeat), a view per
// query tag, status columns translated, dates before 1900 empty, ERR and rows before any RDF
// raised with the earlier rows kept, and HD lists.
#include "controls_ui/TBRViewer.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

#include "collections/HDValue.h"
#include "editing/EditingTestSupport.h"
#include "ebobj/ebFrameUtil.h"
#include "hl7/types/HL7DateTime.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Each segment ends in a carriage return, so replies can be joined by plain concatenation; without
// the last one the next segment would run into this one.
constexpr const char* kTBRHeader = "MSH|^~\\&|SRV|FAC|CLI|FAC|20210101||TBR^R08|1|P|2.3.1\r";
// Three columns, parted by ~, each with a name, a type and a width. The third width is x, so
// reading the columns has to cope with a width that is no number.
constexpr const char* kTBRColumns = "RDF|3|Name^ST^20~Status^NM^5~When^TS^x\r";

// Puts the QAK with the tag before the body, so the view for the tag is known before any RDF is
// read. The std::string in the middle is needed because two character pointers cannot be added.
std::string TBRReply(const std::string& tag, const std::string& body) {
  return kTBRHeader + std::string("MSA|AA|1\rQAK|") + tag + "|OK\r" + body;
}

class TBRViewerTest : public TEditingTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    TEditingTest::SetUp();
    Viewer.SetListView(&Default);
  }
  // Goes by the view's column count, not the item's, so cells a short row lacks read as empty
  // strings: a row with the single value "single" comes back as three cells. The row must exist,
  // which is why the tests check the count or rows first where it matters.
  static std::vector<std::string> Row(QTreeWidget& view, int row) {
    std::vector<std::string> cells;
    for (int column = 0; column < view.columnCount(); ++column)
      cells.push_back(view.topLevelItem(row)->text(column).toStdString());
    return cells;
  }
  // Members are built in the order of declaration and before SetUp runs, so the call in SetUp
  // would be too late: Qt aborts when a QWidget is made without an application. Keep this member
  // above Default.
  struct TTBRViewerApplication {
    TTBRViewerApplication() { EnsureApplication(); }
  } Application;  // before the first widget
  QTreeWidget Default;
  TTBRViewer Viewer;
};

}  // namespace

TEST_F(TBRViewerTest, RowsFollowTheColumnTypes) {
  Viewer.SetOnTranslateStatus([](QObject*, const std::string& tag, int& index, std::string& c) {
    EXPECT_EQ(tag, "TAG1");
    // Index and text are passed by reference and the viewer uses what the handler leaves there:
    // status 3 becomes 5, stored under the row's first column, and "Done", shown in the second
    // cell.
    if (index == 3) {
      index = 5;
      c = "Done";
    }
  });
  // The four rows cover a translated status with a full time, a status that is no number with a
  // date in 1899, status 0 with an empty date, and a row that ends after its name.
  const std::string reply = TBRReply(
      "TAG1", std::string(kTBRColumns) +
                  "RDT|first|3|202106130905\rRDT|second|x|18991231\rRDT|third|0|\rRDT|single\r");
  // The result is above zero when the columns are built, as here; the second reply with the same
  // RDF returns 0 because nothing was rebuilt.
  const int width = Viewer.TBRtoListView(reply);
  EXPECT_GT(width, 5);
  ASSERT_EQ(Default.topLevelItemCount(), 4);
  EXPECT_EQ(Default.headerItem()->text(2), QStringLiteral("When"));
  EXPECT_EQ(Row(Default, 0), (std::vector<std::string>{
                                 "first", "Done",
                                 FormatHL7TSSafe("202106130905", HTMLDateFormatWithTime())}));
  EXPECT_EQ(Default.topLevelItem(0)->data(0, Qt::UserRole).toInt(), 5);
  EXPECT_EQ(Row(Default, 1), (std::vector<std::string>{"second", "", ""}));
  // The status x shows no text, and 0 is stored as its index.
  EXPECT_EQ(Default.topLevelItem(1)->data(0, Qt::UserRole).toInt(), 0);
  EXPECT_EQ(Row(Default, 3), (std::vector<std::string>{"single", "", ""}));
  // The same columns again are kept, and the rows replaced.
  EXPECT_EQ(Viewer.TBRtoListView(TBRReply("TAG1", std::string(kTBRColumns) + "RDT|again\r")),
            0);
  EXPECT_EQ(Default.topLevelItemCount(), 1);
  // Values beyond the described columns make no cells.
  Viewer.TBRtoListView(TBRReply("TAG1", "RDF|1|Name^ST^5\rRDT|a|3|x\r"));
  // One column described and three values sent: the item itself must stop at one, since Row would
  // hide any surplus.
  EXPECT_EQ(Default.topLevelItem(0)->columnCount(), 1);
}

TEST_F(TBRViewerTest, EachQueryTagGetsItsOwnView) {
  QTreeWidget other;
  // The handler leaves the view alone for other tags, so TAG1 stays with the view given to
  // SetListView.
  Viewer.SetOnNeedViewer([&](QObject*, const std::string& tag, QTreeWidget*& view) {
    if (tag == "OTHER") view = &other;
  });
  // Two whole replies in one string, each with its own MSH; the second QAK moves the rows that
  // follow to the other view.
  Viewer.TBRtoListView(TBRReply("TAG1", std::string(kTBRColumns) + "RDT|one\r") +
                       TBRReply("OTHER", std::string(kTBRColumns) + "RDT|two\rRDT|three\r"));
  EXPECT_EQ(Default.topLevelItemCount(), 1);
  EXPECT_EQ(other.topLevelItemCount(), 2);
  // Columns described before a query tag that moves to another view describe that view's rows.
  QTreeWidget third;
  Viewer.SetOnNeedViewer([&](QObject*, const std::string& tag, QTreeWidget*& view) {
    if (tag == "THIRD") view = &third;
  });
  // Written out instead of using TBRReply, because here the RDF has to come before the QAK.
  Viewer.TBRtoListView(kTBRHeader + std::string("MSA|AA|1\r") + kTBRColumns +
                       "QAK|THIRD|OK\rRDT|four|3|202106130905\r");
  ASSERT_EQ(third.topLevelItemCount(), 1);
  EXPECT_EQ(third.columnCount(), 3);
  EXPECT_LE(third.topLevelItem(0)->columnCount(), third.columnCount());
  EXPECT_EQ(third.headerItem()->text(2), QStringLiteral("When"));
}

TEST_F(TBRViewerTest, FailuresKeepTheRowsBeforeThem) {
  const struct {
    const char* body;
    const char* message;
    // Rows left in the view after the raise. In the first case "kept" stands before the ERR and
    // "lost" behind it, which leaves 1; in the second the only row is refused, which leaves 0.
    int rows;
  } cases[] = {
      {"RDF|1|Name^ST^5\rRDT|kept\rERR|^^^207&Server gone\rRDT|lost\r", "Error: Server gone", 1},
      {"RDT|early\r", "A row came before its column descriptions", 0},
  };
  for (const auto& c : cases) {
    // This drops the rows but not the header, so the second case meets a view that still has a
    // column from the first and must raise all the same, as its own reply has no RDF.
    Default.clear();
    try {
      Viewer.TBRtoListView(TBRReply("TAG1", c.body));
      // Reached only when the call did not raise.
      ADD_FAILURE() << c.body;
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().starts_with(c.message)) << e.Message();
    }
    EXPECT_EQ(Default.topLevelItemCount(), c.rows) << c.body;
  }
  // An empty reply does nothing.
  EXPECT_EQ(Viewer.TBRtoListView(""), 0);
}

TEST_F(TBRViewerTest, HDListsFillThreeColumns) {
  TRef<IHL7HDList> list = NewHDList();
  list->Add(MakeRef<TDefaultHD>("LAB", "1.2.3", "ISO"));
  // No reply is parsed here, so the list has to set up its own three columns before it adds rows.
  Viewer.AddHDList(list);
  EXPECT_EQ(Default.headerItem()->text(2), QStringLiteral("Universal ID Type"));
  EXPECT_EQ(Row(Default, 0), (std::vector<std::string>{"LAB", "1.2.3", "ISO"}));
}

}  // namespace halyard
