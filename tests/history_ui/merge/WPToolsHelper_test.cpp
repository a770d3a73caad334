// The mail merge over a small model: a reference to the text it inserts, by data type; the
// merge of a document's fields, their names shown again and "[PHX]" made a field; the
// past-history table in its three layouts; the page-range helpers and the preview geometry.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTest>
#include <QTextTable>
#include <QUrl>
#include <map>
#include <string>

#include "controls_ui/WPHL7RichEdit.h"
#include "editing/EHRObjectIntf.h"
#include "history_ui/merge/WPToolsHelper.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IZHFGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/metadata/HL7SegmentMetadata.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7client/templates/ebCreateTemplates.h"
#include "rtf_ui/RTFToTextDocument.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "ui/UiTestSupport.h"
#include "util/ebTable.h"

namespace halyard {
namespace {

TRef<IInterface> MergeTestText(const std::string& text) {
  return TSimpleHL7DataType::CreateValued(text, "");
}

TRef<ITextTable> MergeTestHistory(const std::vector<std::pair<std::string, std::string>>& rows) {
  TRef<ITextTable> table = MakeRef<TebTextTable>();
  for (const auto& [first, second] : rows) {
    TRef<ITextRow> row = table->AddRow();
    row->AddCell()->SetValue(first);
    if (!second.empty()) row->AddCell()->SetValue(second);
  }
  return table;
}

// The small model: values by field name, and archetype texts by "id/path".
struct TMergeTestModel {
  std::map<std::string, TRef<IInterface>> Values;
  std::map<std::string, std::string> Archetypes;
  std::vector<THL7DataTypes> AskedTypes;

  TMergeValueSource Source() {
    TMergeValueSource source;
    source.FieldValue = [this](THL7SegmentType, THL7DataTypes types, const std::string& name) {
      AskedTypes.push_back(types);
      auto it = Values.find(name);
      return it == Values.end() ? TRef<IInterface>() : it->second;
    };
    source.ArchetypeText = [this](const std::string& id, const std::string& path) {
      return Archetypes[id + "/" + path];
    };
    source.DateSeparator = '/';
    return source;
  }
};

class MergeFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterHL7();
    Model.Values["Display_DOB"] = MergeTestText("05 Mar 2024");
    Model.Values["Date_Of_Birth"] = MergeTestText("20240305");
    Model.Values["Collected"] = MergeTestText("202403050930");
    Model.Values["Time_Seen"] = MergeTestText("0930");
    TRef<IHL7XCN> doctor = MakeRef<TDefaultXCN>();
    doctor->SetIDNumber("123456A");
    doctor->SetGivenName("John");
    doctor->SetFamilyName("Smith");
    Model.Values["Referrer"] = doctor;
    Model.Values["Referrer_with_ID"] = doctor;
    Model.Values["Smoker"] = MakeRef<TDefaultCE>("31874001", "True", "SCT", "", "", "");
    Model.Values["Drinker"] = MakeRef<TDefaultCE>("64100000", "False", "SNOMED-CT", "", "", "");
    Model.Values["Diagnosis"] = MakeRef<TDefaultCE>("123", "Asthma", "L", "", "", "");
    TRef<IHL7CEList> list = MakeRef<TCEDecoder>();
    list->Add(MakeRef<TDefaultCE>("1", "Asthma", "L", "", "", ""));
    list->Add(MakeRef<TDefaultCE>("2", "Eczema", "L", "", "", ""));
    Model.Values["Problems"] = list;
    Model.Values["Odd"] = MergeTestText("anything");
    Model.Archetypes["HL7V2-VMR.v1/1.2.3"] = "Non-smoker";
  }
  TMergeTestModel Model;
};

TEST_F(MergeFieldTest, ReferenceGivesTheInsertedText) {
  struct TCase {
    const char* Reference;
    TMergeFieldResult::TKind Kind;
    const char* Text;
  };
  const TCase cases[] = {
      {"sPID;dtDisplay;Display_DOB", TMergeFieldResult::mfText, "05 Mar 2024"},
      {"sPID;dtHL7DT;Date_Of_Birth", TMergeFieldResult::mfText, "5/3/2024"},
      {"sOBR;dtHL7TS;Collected", TMergeFieldResult::mfText, "5.3.2024 09:30"},
      {"sOBR;dtHL7TM;Time_Seen", TMergeFieldResult::mfText, "09:30"},
      {"sOBR;dtHL7XCN;Referrer", TMergeFieldResult::mfText, "John Smith"},
      {"sOBR;dtHL7XCN;Referrer_with_ID", TMergeFieldResult::mfText, "John Smith (123456A)"},
      {"sPID;dtHL7CE;Smoker", TMergeFieldResult::mfText, "X"},
      {"sPID;dtHL7CE;Drinker", TMergeFieldResult::mfText, ""},
      {"sPID;dtHL7CE;Diagnosis", TMergeFieldResult::mfText, "Asthma"},
      {"sPID;dtCEList;Problems", TMergeFieldResult::mfText, "Asthma, Eczema"},
      // No value: the field keeps its text.
      {"sPID;dtDisplay;Nobody_Has_This", TMergeFieldResult::mfKeep, ""},
      {"", TMergeFieldResult::mfKeep, ""},
      // A type outside the table is asked for with no type and named in the document.
      {"ZFD|SIMPLE^^L|sPID|dtMadeUp|Odd", TMergeFieldResult::mfText,
       "DataType not supported or listed [dtMadeUp]"},
      {"ZFD|SIMPLE^^L|sPID|dtHL7CWE|Odd", TMergeFieldResult::mfText,
       "DataType not supported or listed [dtHL7CWE]"},
      {"ZFD|SIMPLE^^L|archetype|||||||HL7V2-VMR.v1|1|1.2.3", TMergeFieldResult::mfText,
       "Non-smoker"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Reference);
    const TMergeFieldResult result = MergeFieldValue(Model.Source(), c.Reference);
    EXPECT_EQ(result.Kind, c.Kind);
    EXPECT_EQ(result.Text, c.Text);
  }
}

TEST_F(MergeFieldTest, UnknownTypeIsAskedWithNoType) {
  Model.AskedTypes.clear();
  MergeFieldValue(Model.Source(), "ZFD|SIMPLE^^L|sPID|dtMadeUp|Odd");
  ASSERT_EQ(Model.AskedTypes.size(), 1u);
  EXPECT_TRUE(Model.AskedTypes[0].Empty());
}

// A letter whose fields are written by the RTF layer as MERGEFIELD fields.
constexpr const char* kMergeTestLetter =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Born: "
    "{\\field{\\*\\fldinst MERGEFIELD sPID;dtDisplay;Display_DOB \\\\* MERGEFORMAT}"
    "{\\fldrslt \\'abDisplay DOB\\'bb}} Missing: "
    "{\\field{\\*\\fldinst MERGEFIELD sPID;dtDisplay;Unknown_Field}{\\fldrslt \\'abUnknown\\'bb}}"
    "\\par History: [PHX]\\par}";

TEST_F(MergeFieldTest, DocumentMergeDeMergeAndPlaceholder) {
  EnsureApplication();
  QTextDocument document;
  RTFToTextDocument(kMergeTestLetter, document);
  Model.Values["Past_History"] =
      MergeTestHistory({{"Past History:", ""}, {"Asthma", "since 1990"}, {"Appendicectomy", ""}});
  TWPToolsHelper helper(Model.Source());
  EXPECT_TRUE(helper.ReplaceStringsWithFields(document));
  EXPECT_FALSE(helper.ReplaceStringsWithFields(document));
  EXPECT_TRUE(document.toPlainText().contains("<Past History/>"));

  helper.DeMergeAll(document);
  EXPECT_TRUE(document.toPlainText().contains("Born: Display DOB Missing: Unknown Field"));

  helper.AutoMergeAll(document);
  const QString text = document.toPlainText();
  EXPECT_TRUE(text.contains("Born: 05 Mar 2024 Missing: Unknown Field")) << text.toStdString();
  EXPECT_TRUE(text.contains("\tAsthma - since 1990")) << text.toStdString();
  EXPECT_FALSE(text.contains("[PHX]"));
  // Merged text is protected; the field without a value is left as it was.
  QTextCursor cursor = document.find("05 Mar 2024");
  ASSERT_FALSE(cursor.isNull());
  EXPECT_TRUE(cursor.charFormat().property(kMergeProtectedProperty).toBool());
  // The history takes the field's place without the field's code colour.
  EXPECT_FALSE(document.find("Asthma").charFormat().hasProperty(QTextFormat::ForegroundBrush));
  cursor = document.find("Unknown Field");
  EXPECT_FALSE(cursor.charFormat().hasProperty(kMergeProtectedProperty));
}

TEST_F(MergeFieldTest, TheHelperRendersTheEHRDataLetter) {
  EnsureApplication();
  Model.Values["Display_Ordering_Provider_Address"] = MergeTestText("1 Clinic Way");
  Model.Values["Past_History"] =
      MergeTestHistory({{"Past History:", ""}, {"Asthma", "since 1990"}});
  ScopedFolder base;
  StartTestFramework();
  RunningTestFramework().SetBaseDirectory(base.Path());
  struct TStop {
    ~TStop() { StopTestFramework(); }
  } stop;
  const TRef<IWPToolsHelper> helper = MakeRef<TWPToolsHelper>(Model.Source());
  const TRef<IEHRObject> ehr = MakeRef<TEHRDataNullObject>();
  for (const int fieldsSet : {kTemplateFieldsDetails, kTemplateFieldsPastHistory}) {
    SCOPED_TRACE(fieldsSet);
    TEHRTempFileHandle file = ehr->SaveEHRDataToTempRTFFile(EHRMergeRenderer(helper), fieldsSet);
    QFile saved(QString::fromStdString(file->Path()));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QTextDocument letter;
    RTFToTextDocument(saved.readAll().toStdString(), letter);
    const QString text = letter.toPlainText();
    EXPECT_TRUE(text.contains("\tAsthma - since 1990")) << text.toStdString();
    // Fields without a value keep their captions; the details come with their set only.
    EXPECT_EQ(text.contains("1 Clinic Way"), fieldsSet == kTemplateFieldsDetails)
        << text.toStdString();
    EXPECT_EQ(text.contains("Copies to"), fieldsSet == kTemplateFieldsDetails)
        << text.toStdString();
  }
}

TEST_F(MergeFieldTest, EditorKeepsMergedText) {
  EnsureApplication();
  TWPHL7RichEdit editor;
  RTFToTextDocument(kMergeTestLetter, *editor.document());
  TWPToolsHelper(Model.Source()).AutoMergeAll(*editor.document());
  const QString merged = editor.toPlainText();
  QTextCursor inside = editor.document()->find("05 Mar");
  inside.clearSelection();
  editor.setTextCursor(inside);
  QTest::keyClick(&editor, Qt::Key_X);
  QTest::keyClick(&editor, Qt::Key_Backspace);
  QTest::keyClick(&editor, Qt::Key_Delete);
  EXPECT_EQ(editor.toPlainText(), merged);
  // Beside it, and over text that was not merged, typing works.
  QTextCursor start(editor.document());
  editor.setTextCursor(start);
  QTest::keyClick(&editor, Qt::Key_X);
  EXPECT_EQ(editor.toPlainText(), "x" + merged);
}

std::vector<std::string> MergeTestBlocks(QTextDocument& document) {
  std::vector<std::string> blocks;
  for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
    blocks.push_back(b.text().toStdString());
  return blocks;
}

TEST(PastHistoryTable, HeadingOnlyWritesNothing) {
  EnsureApplication();
  QTextDocument document;
  QTextCursor cursor(&document);
  WriteTextTableToDocument(MergeTestHistory({{"Past History:", ""}}), cursor,
                           TPastHistoryStyle::phList);
  EXPECT_TRUE(document.isEmpty());
}

TEST(PastHistoryTable, InlineAndList) {
  EnsureApplication();
  const auto rows = MergeTestHistory({{"Past History:", ""},
                                      {"Asthma", "mild"},
                                      {"Gout", " "},
                                      {"", ""},
                                      {"Family History:", ""},
                                      {"Father: diabetes", ""}});
  {
    QTextDocument document;
    QTextCursor cursor(&document);
    WriteTextTableToDocument(rows, cursor, TPastHistoryStyle::phInline);
    const std::vector<std::string> expected = {
        "Past History:",      "", "\tAsthma - mild", "\tGout", "\t", "\tFamily History:",
        "\tFather: diabetes", ""};
    EXPECT_EQ(MergeTestBlocks(document), expected);
    EXPECT_TRUE(document.find("mild").charFormat().fontItalic());
  }
  {
    QTextDocument document;
    QTextCursor cursor(&document);
    WriteTextTableToDocument(rows, cursor, TPastHistoryStyle::phList);
    // The empty row before the family rows is numbered; the family rows are not.
    const std::vector<std::string> expected = {"Past History:",    "",    "1. Asthma",
                                               "2. Gout",          "3. ", "Family History:",
                                               "Father: diabetes", ""};
    EXPECT_EQ(MergeTestBlocks(document), expected);
  }
}

TEST(PastHistoryTable, TableHasTwoColumnsAndMargins) {
  EnsureApplication();
  QTextDocument document;
  QTextCursor cursor(&document);
  QTextBlockFormat indented;
  indented.setLeftMargin(30);  // 450 twips
  cursor.setBlockFormat(indented);
  WriteTextTableToDocument(
      MergeTestHistory({{"Past History:", ""}, {"Asthma", "mild"}, {"Gout", ""}}), cursor,
      TPastHistoryStyle::phTable);
  QTextTable* table = nullptr;
  for (QTextFrame* frame : document.rootFrame()->childFrames())
    if ((table = qobject_cast<QTextTable*>(frame))) break;
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rows(), 3);
  EXPECT_EQ(table->columns(), 2);
  EXPECT_DOUBLE_EQ(table->format().leftMargin(), (450 + 680) / 15.0);
  EXPECT_DOUBLE_EQ(table->format().columnWidthConstraints()[0].rawValue(), (1701 - 450) / 15.0);
  auto cell = [&](int r, int c) {
    return table->cellAt(r, c).firstCursorPosition().block().text().toStdString();
  };
  EXPECT_EQ(cell(0, 0), "Diagnosis:");
  EXPECT_EQ(cell(0, 1), "Comment:");
  EXPECT_EQ(cell(1, 0), "Asthma");
  EXPECT_EQ(cell(1, 1), "mild");
  EXPECT_TRUE(table->cellAt(1, 1)
                  .firstCursorPosition()
                  .block()
                  .begin()
                  .fragment()
                  .charFormat()
                  .fontItalic());
  EXPECT_EQ(cell(2, 1), "");
}

TEST(PageRanges, ItemIndexesAndNames) {
  EXPECT_EQ(IntToWPPagePropertyRange(0), TWPPagePropertyRange::OnAllPages);
  EXPECT_EQ(IntToWPPagePropertyRange(3), TWPPagePropertyRange::OnlyOnFirstPage);
  EXPECT_EQ(IntToWPPagePropertyRange(6), TWPPagePropertyRange::NotOnLastPage);
  EXPECT_EQ(IntToWPPagePropertyRange(7), TWPPagePropertyRange::NotOnFirstPage);
  EXPECT_EQ(IntToWPPagePropertyRange(8), TWPPagePropertyRange::OnAllPages);
  EXPECT_EQ(IntToWPPagePropertyRange(-1), TWPPagePropertyRange::OnAllPages);
  QStringList names;
  PagePropertyRangeToStrings(names);
  ASSERT_EQ(names.size(), 8);
  EXPECT_EQ(names[3], "only on first page");
  EXPECT_EQ(names[7], "not on first page");
}

TEST(DocPreview, PageGeometry) {
  // 10 pixels at the top, 20 at the bottom, an A-series proportion, centred.
  EXPECT_EQ(DocPreviewPageRect(QRect(0, 0, 300, 400)), QRect(19, 10, 262, 370));
}

// The page operations through the helper's interface (they read no merge values).
IWPToolsHelper& WPTestPageTools() {
  static const TRef<IWPToolsHelper> tools = MakeRef<TWPToolsHelper>(TMergeValueSource{});
  return *tools;
}

TRef<IZHF> LetterheadWith(const std::string& header, const std::string& footer,
                          const std::string& complete) {
  TRef<IZHF> zhf = WPTestPageTools().NewZHF("Letterhead");
  auto put = [](const TRef<IHL7ED>& ed, const std::string& rtf) {
    ed->AddString(rtf, THL7ED_Type::edMachineReadableText, THL7ED_SubType::stRTF,
                  THL7ED_Encoding::enBase64);
    return ed;
  };
  if (!header.empty()) zhf->setHeader(put(zhf->getHeader(), header));
  if (!footer.empty()) zhf->setFooter(put(zhf->getFooter(), footer));
  if (!complete.empty()) zhf->setComplete_RTF(put(zhf->getComplete_RTF(), complete));
  return zhf;
}

TEST(Letterheads, PlainAndPagedLetterheads) {
  EnsureApplication();
  RegisterHL7();
  TRef<IZHF> blank = WPTestPageTools().NewZHF("Letterhead");
  EXPECT_EQ(blank->getTemplateID()->GetNameOfCodingSystem(), "GUID");
  EXPECT_EQ(blank->getTemplateID()->GetText(), "Letterhead");
  EXPECT_EQ(blank->getTemplateID()->GetIdentifier().size(), 36u);
  EXPECT_TRUE(WPTestPageTools().IsValidDocument(blank));
  EXPECT_FALSE(WPTestPageTools().IsValidDocument(MakeRef<TDefaultCE>()));
  {
    // A plain header is the first page's, a plain footer every page's.
    TRTFPagedDocument paged;
    WPTestPageTools().LoadZHFIntoWPRichEdit(
        paged, LetterheadWith("{\\rtf1 Clinic}", "{\\rtf1 Page foot}", ""));
    ASSERT_EQ(paged.Blocks().size(), 2u);
    EXPECT_EQ(paged.Blocks()[0].Range, TRTFPageRange::OnlyOnFirstPage);
    EXPECT_EQ(paged.Blocks()[0].Document->toPlainText(), "Clinic");
    EXPECT_EQ(paged.Blocks()[1].Kind, TRTFPageBlockKind::Footer);
    EXPECT_EQ(paged.Blocks()[1].Range, TRTFPageRange::OnAllPages);
  }
  {
    // A complete letterhead brings its own blocks with their ranges.
    TRTFPagedDocument paged;
    WPTestPageTools().LoadZHFIntoWPRichEdit(
        paged, LetterheadWith("{\\rtf1 ignored}", "", "{\\rtf1{\\headerl Even}{\\footerr Odd}X}"));
    ASSERT_EQ(paged.Blocks().size(), 2u);
    EXPECT_EQ(paged.Blocks()[0].Range, TRTFPageRange::OnEvenPages);
    EXPECT_EQ(paged.Blocks()[1].Range, TRTFPageRange::OnOddPages);
    EXPECT_EQ(WPTestPageTools().ChangeHeaderFooterRange(paged, TRTFPageBlockKind::Header, 2, 7), 7);
    EXPECT_EQ(paged.Blocks()[0].Range, TRTFPageRange::NotOnFirstPage);
    EXPECT_NE(WPTestPageTools().ProfileParagraphs(paged).find("Header not on first page"),
              std::string::npos);
  }
}

TEST(Letterheads, HTMLHeadersFetchNothing) {
  EnsureApplication();
  QImage dot(4, 4, QImage::Format_RGB32);
  dot.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  dot.save(&buffer, "PNG");
  const std::string html =
      "<p>Clinic</p><img src=\"file:///etc/hostname\"><img "
      "src=\"http://127.0.0.1:9/x.png\"><img src=\"data:image/png;base64," +
      png.toBase64().toStdString() + "\">";
  TRTFPagedDocument paged;
  WPTestPageTools().CreateHeaderFooterFromHTMLcm(html, TRTFPageBlockKind::Header, paged, 1.0,
                                               TRTFPageRange::OnAllPages);
  QTextDocument& block = *paged.FindBlock(TRTFPageBlockKind::Header, TRTFPageRange::OnAllPages);
  EXPECT_TRUE(block.toPlainText().startsWith("Clinic"));
  EXPECT_DOUBLE_EQ(block.begin().blockFormat().leftMargin(), 567 / 15.0);
  int shown = 0, empty = 0;
  for (QTextBlock b = block.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      if (!format.isImageFormat()) continue;
      const QVariant image =
          block.resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()));
      // A refused picture is an empty one of its own (none would have Qt load the name itself).
      (image.value<QImage>().size() == dot.size() ? shown : empty)++;
    }
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(empty, 2);
}

}  // namespace
}  // namespace halyard
