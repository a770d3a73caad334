// "Lookup Doctor" against the loopback server: the criteria a search text sends, the rows of a
// reply (and an error after some), and what the component hands back when a doctor was chosen
// or the dialog was cancelled.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>

#include "core/StringList.h"
#include "dialogs_ui/StaffLookupTestSupport.h"
#include "dialogs_ui/lookups/DoctorLookup.h"
#include "hl7/HL7DataTypesGen.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Opening of a scripted reply, shared by the tests that need one: batch headers, an accepted MSA,
// then the RDF naming seven columns. The RDT rows must follow that column order. A test appends
// its rows, if any, and then the BTS and FTS trailers, so the string is not a complete reply by
// itself.
const std::string kDoctorReplyHead =
    "FHS|^~\\&|S|F||C|20240601||F1\rBHS|^~\\&|S|F||C|20240601||B1\r"
    "MSH|^~\\&|SRV|FAC||C|20240601||TBR|R1|P|2.3.1\rMSA|AA\rQAK|T|OK\r"
    "RDF|7|NO^ST~SUR^ST~FIRST^ST~SECOND^ST~PREFIX^ST~DEGREE^ST~SUFFIX^ST\r";
// The first row fills all seven columns. The second leaves SECOND, DEGREE and SUFFIX empty, so a
// row with gaps is loaded too.
const std::string kDoctorRows =
    "RDT|0001234W|Jones|Ann|Maree|Dr|MBBS|Jr\rRDT|0004567F|Jones|Bea||Prof||\r";

class DoctorLookupTest : public TStaffLoopbackTest {
 protected:
  // Flattens the list to one string per row, name then number, as in "Jones, Ann 0001234W". A row
  // with no item in the second column yields its first text alone, which is how the no-matches row
  // can be compared with the bare message.
  std::vector<std::string> Rows(TfrmDoctorLKU& dialog) {
    std::vector<std::string> rows;
    QStandardItemModel* model = dialog.DoctorModel();
    for (int row = 0; row < model->rowCount(); ++row) {
      std::string text = model->item(row, 0)->text().toStdString();
      if (QStandardItem* number = model->item(row, 1)) text += " " + number->text().toStdString();
      rows.push_back(text);
    }
    return rows;
  }
};

TEST(DoctorQueryTest, TheSearchTextGivesSurnameAndFirstNameCriteria) {
  struct Case {
    const char* Text;
    std::vector<std::string> Params;
  };
  // The first blank splits the text: what stands before it is the surname, the rest is the first
  // name with its outer blanks trimmed. "Jones  Ann Maree " therefore gives "Jones" and "Ann
  // Maree", while " Ann" has an empty surname and sends FIRSTNAME alone. An empty part adds no
  // criterion.
  const Case cases[] = {{"Jones Ann", {"SURNAME=Jones", "FIRSTNAME=Ann"}},
                        {"Jones", {"SURNAME=Jones"}},
                        {" Ann", {"FIRSTNAME=Ann"}},
                        {"Jones  Ann Maree ", {"SURNAME=Jones", "FIRSTNAME=Ann Maree"}},
                        {"", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    TStringList params;
    DoctorQueryParams(c.Text, params);
    std::vector<std::string> lines;
    for (int index = 0; index < params.Count(); ++index) lines.push_back(params[index]);
    EXPECT_EQ(lines, c.Params);
  }
}

TEST_F(DoctorLookupTest, TheQueryCarriesTheCriteriaAndTheReplyFillsTheList) {
  Script("VQQ", kDoctorReplyHead + kDoctorRows + "BTS\rFTS\r");
  TfrmDoctorLKU dialog;
  dialog.Edit1()->setText("Jones Ann");
  dialog.LookupActionExecute();
  // Fatal on purpose of the next line: Bodies()[0] may be read once a request is known to have
  // arrived.
  ASSERT_EQ(Bodies().size(), 1u);
  const std::string vtq = StaffFixtureSegment(Bodies()[0], "VTQ");
  EXPECT_NE(vtq.find("PROVIDERS"), std::string::npos) << vtq;
  // The SURNAME=Jones form of the parameter list travels as SURNAME^^Jones, with the criteria
  // joined by a tilde.
  EXPECT_NE(vtq.find("SURNAME^^Jones~FIRSTNAME^^Ann"), std::string::npos) << vtq;
  EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"Jones, Ann 0001234W", "Jones, Bea 0004567F"}));
  EXPECT_TRUE(dialog.AcceptFormActionEnabled());

  // The same dialog is used again, so the two earlier rows must be replaced, not added to. The
  // message row that takes their place is no doctor: accepting is disabled and asking for the
  // selection raises.
  Script("VQQ", kDoctorReplyHead + "BTS\rFTS\r");
  dialog.LookupActionExecute();
  EXPECT_EQ(Rows(dialog), std::vector<std::string>{kDoctorNoMatches});
  EXPECT_FALSE(dialog.AcceptFormActionEnabled());
  ExpectRaises<Exception>([&] { dialog.SelectedRDT(); }, kNoDoctorSelected);

  // Enter with an empty text sends nothing.
  dialog.Edit1()->clear();
  QTest::keyClick(dialog.Edit1(), Qt::Key_Return);
  // Still the two requests of the lookups above.
  EXPECT_EQ(Bodies().size(), 2u);
}

TEST_F(DoctorLookupTest, AnErrorAfterSomeRowsKeepsThemAndRaisesTheServersText) {
  // The ERR segment comes after both rows, so the rows are already read when the error is met.
  // They have to stay listed although the lookup raises.
  Script("VQQ", kDoctorReplyHead + kDoctorRows + "ERR|^^^E1&Table is locked\rBTS\rFTS\r");
  TfrmDoctorLKU dialog;
  dialog.Edit1()->setText("Jones");
  ExpectRaises<Exception>([&] { dialog.LookupActionExecute(); }, "Table is locked");
  EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"Jones, Ann 0001234W", "Jones, Bea 0004567F"}));
  // The exception must not leave the lookup action disabled, or the user could not try again.
  EXPECT_TRUE(dialog.LookupActionEnabled());
}

TEST_F(DoctorLookupTest, TheComponentHandsBackAllSevenPartsOrNothingWhenCancelled) {
  Script("VQQ", kDoctorReplyHead + kDoctorRows + "BTS\rFTS\r");
  THL7DoctorLookup lookup;
  lookup.OnDialogReady = [](TfrmDoctorLKU& dialog) {
    dialog.Edit1()->setText("Jones");
    // Queued, so the call waits for the event loop instead of running inside the hook, before the
    // dialog is up. No row is picked here, yet accepting works: the first row is what comes back.
    QMetaObject::invokeMethod(
        &dialog,
        [&dialog] {
          dialog.LookupActionExecute();
          dialog.AcceptFormActionExecute();
        },
        Qt::QueuedConnection);
  };
  ASSERT_TRUE(lookup.Execute());
  EXPECT_EQ(lookup.ProviderNo(), "0001234W");
  EXPECT_EQ(lookup.Surname(), "Jones");
  EXPECT_EQ(lookup.FirstName(), "Ann");
  // The seven columns of the chosen row land in the matching XCN parts, for example SECOND in the
  // middle name. The row with no gaps is the one returned, so a swapped or dropped column shows
  // up.
  const TRef<IHL7XCN> xcn = lookup.Result();
  EXPECT_EQ(xcn->GetIDNumber(), "0001234W");
  EXPECT_EQ(xcn->GetFamilyName(), "Jones");
  EXPECT_EQ(xcn->GetGivenName(), "Ann");
  EXPECT_EQ(xcn->GetMiddleName(), "Maree");
  EXPECT_EQ(xcn->GetPrefix(), "Dr");
  EXPECT_EQ(xcn->GetDegree(), "MBBS");
  EXPECT_EQ(xcn->GetSuffix(), "Jr");

  // The component is reused while it still holds Ann Jones. Cancelling must clear that earlier
  // choice, not merely return false.
  lookup.OnDialogReady = [](TfrmDoctorLKU& dialog) {
    QMetaObject::invokeMethod(
        &dialog, [&dialog] { dialog.CancelActionExecute(); }, Qt::QueuedConnection);
  };
  EXPECT_FALSE(lookup.Execute());
  EXPECT_EQ(lookup.ProviderNo(), "");
  EXPECT_EQ(lookup.Surname(), "");
  EXPECT_EQ(lookup.FirstName(), "");
}

}  // namespace
}  // namespace halyard
