// Rich text, plain text, segment variables and form fields into the editing model, from a letter
// or from a clipboard that a fake data source stands for.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "EditingTestSupport.h"
#include "editing/DataSourceIntf.h"
#include "editing/HL7EditingModel.h"
#include "hl7/HL7DataTypesGen.h"
#include "core/UserMessages.h"
#include "hl7client/lookups/HL7Finders.h"
#include "support/LinesLog.h"

namespace halyard {

namespace {

// The clipboard of a test: the bytes of each format it offers; Clear empties it.
class TImportDataSource : public TebInterfacedObject, public virtual IDataSource {
 public:
  bool HasFormat(TClipboardFormat format) override { return FData.count(format) > 0; }
  // When the format is absent, bytes keeps its old content, so a caller has to look at the result
  // first.
  bool GetData(TClipboardFormat format, std::string& bytes) override {
    auto found = FData.find(format);
    if (found == FData.end()) return false;
    bytes = found->second;
    return true;
  }
  void Clear() override {
    FData.clear();
    ++FCleared;
  }
  std::map<TClipboardFormat, std::string> FData;
  // Counts the calls to Clear, which tells a source that was emptied by an import from one that
  // never held data.
  int FCleared = 0;
};

// Counts the places where part starts in text. The search moves on by one character, so
// overlapping matches count too: "aa" is found twice in "aaa".
std::size_t ImportCount(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

class RichTextImportTest : public TEditingTest {
 protected:
  void SetUp() override {
    TEditingTest::SetUp();
    // No look-ups leave the test: no lines for the engines unless a test asks.
    Storage->Set("COMSERVER", "LINE_DETECTION_COUNT", "0");
  }
  // A fresh, empty source for each test, since GoogleTest builds a new fixture object every time.
  // Tests that loop over cases make their own instead.
  TRef<TImportDataSource> Source = MakeRef<TImportDataSource>();
};

}  // namespace

TEST_F(RichTextImportTest, BrandingAndTheRequestForAcceptanceAreAddedOnce) {
  Storage->Set("HALYARD", "REQUEST_ACCEPTANCE", "1");
  struct Case {
    const char* name;
    std::string rtf;
    bool parseVariables;
    // How often the request for acceptance must occur in the display RTF after the import.
    std::size_t requests;
  };
  const Case cases[] = {
      {"a plain letter", "{\\rtf1 Dear Doctor\\par}", false, 1},
      {"already branded and asking", std::string("{\\rtf1 Dear Doctor\\par ") + kBrandingText +
                                         "\\par " + kRequestAcceptanceText + "\\par}",
       false, 1},
      {"with segment variables the request is never added", "{\\rtf1 Dear Doctor\\par}", true,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THL7EditingModel model;
    model.RTF2ORU(c.rtf, false, c.parseVariables, false);
    // Both the unbranded letter and the one that already carries the branding must end with
    // exactly one copy, so importing a letter again does not pile up branding.
    EXPECT_EQ(ImportCount(model.RTF(), kBrandingText), 1u) << model.RTF();
    EXPECT_EQ(ImportCount(model.RTF(), kRequestAcceptanceText), c.requests) << model.RTF();
    // The request goes into the display only, never into the formatted text.
    if (c.rtf.find(kRequestAcceptanceText) == std::string::npos) {
      EXPECT_EQ(model.SimpleOBXString().find(kRequestAcceptanceText), std::string::npos);
    }
    // rfind with position 0 can match only at the very start, so this is a "starts with" test.
    // What follows the letter's opening words is left open.
    EXPECT_EQ(model.SimpleOBXString().rfind("Dear Doctor", 0), 0u);
    EXPECT_EQ(model.OBX_Simple()->GetSet_ID(), "1");
  }
  // The model made after this setting must leave the branding out; the loop above ran without it
  // and expected one copy.
  Storage->Set("COMSERVER", "ENABLE_BRANDING", "0");
  THL7EditingModel plain;
  plain.RTF2ORU("{\\rtf1 x\\par}", false, false, false);
  EXPECT_EQ(ImportCount(plain.RTF(), kBrandingText), 0u);
}

TEST_F(RichTextImportTest, SegmentVariablesBecomeTheSegments) {
  THL7EditingModel model;
  model.SetPID_Text("PID|1||OLD");
  // The \line falls inside the family name: "SMI" and "TH" must be joined with nothing between
  // them to give SMITH. Each annotation carries one segment, and the PID read here replaces the
  // OLD one set before.
  model.RTF2ORU("{\\rtf1{\\annotation PID|1||123^^^FAC^MR||SMI\\line TH^John}"
                "{\\annotation OBR|1||F9}Dear Doctor\\par}",
                false, true, false);
  EXPECT_EQ(model.PID()->GetPatient_Name(0)->GetFamilyName(), "SMITH");
  EXPECT_EQ(model.OBR()->GetFiller_Order_No()->GetEntityIdentifier(), "F9");
  // No annotation carries a PV1, yet the model still gives a PV1 segment text, with the patient
  // class empty.
  EXPECT_EQ(model.PV1_Text().substr(0, 4), "PV1|");
  EXPECT_EQ(model.PV1()->GetPatient_Class(), "");

  // A missing second piece ends the segment: the third is not read.
  THL7EditingModel pieces;
  // Load only collects the pieces; RTFSegments_Rebuild joins them and fills the segments, so it
  // has to come last. "PID|1||12" and "3||JONES" make "PID|1||123||JONES", which gives the number
  // 123. With M_PID_2 absent, "^Ignored" is never joined on and the given name stays empty.
  pieces.RTFSegmentText_Load("M_PID", "PID|1||12");
  pieces.RTFSegmentText_Load("M_PID_1", "3||JONES");
  pieces.RTFSegmentText_Load("M_PID_3", "^Ignored");
  pieces.RTFSegmentText_Load("M_OBR", "OBR|1");
  pieces.RTFSegments_Rebuild();
  EXPECT_EQ(pieces.PID()->GetInternal_ID(0)->GetIDNumber(), "123");
  EXPECT_EQ(pieces.PID()->GetPatient_Name(0)->GetFamilyName(), "JONES");
  EXPECT_EQ(pieces.PID()->GetPatient_Name(0)->GetGivenName(), "");

  // "M_OBR" alone empties the patient and the visit.
  THL7EditingModel obrOnly;
  // Old patient and visit values are set first, so the empty results below show that the rebuild
  // cleared them.
  obrOnly.SetPID_Text("PID|1||OLD||SMITH");
  obrOnly.SetPV1_Text("PV1|1|I");
  obrOnly.RTFSegmentText_Load("M_OBR", "OBR|1||F1");
  obrOnly.RTFSegments_Rebuild();
  EXPECT_EQ(obrOnly.PID()->GetPatient_Name(0)->GetFamilyName(), "");
  EXPECT_EQ(obrOnly.PV1()->GetPatient_Class(), "");
  EXPECT_EQ(obrOnly.OBR()->GetFiller_Order_No()->GetEntityIdentifier(), "F1");
}

TEST_F(RichTextImportTest, SegmentTextIsHandedOutIn100CharacterPieces) {
  THL7EditingModel model;
  // "PID|1||" is 7 characters, so 143 letters bring the segment to 150. That splits into one full
  // piece of 100 and a last piece of 50.
  const std::string name(150 - std::string("PID|1||").size(), 'A');
  model.SetPID_Text("PID|1||" + name);
  ASSERT_EQ(model.PID_Text().size(), 150u);
  EXPECT_EQ(model.RTFSegmentText_Retrieve("PID", 0), model.PID_Text().substr(0, 100));
  EXPECT_EQ(model.RTFSegmentText_Retrieve("PID", 1), model.PID_Text().substr(100));
  // A piece past the end is empty rather than an error, so a caller can keep asking until it gets
  // nothing. The segment name is matched by case, and "OBX" yields no text here.
  EXPECT_EQ(model.RTFSegmentText_Retrieve("PID", 2), "");
  EXPECT_EQ(model.RTFSegmentText_Retrieve("pid", 0), "");
  EXPECT_EQ(model.RTFSegmentText_Retrieve("OBX", 0), "");
}

TEST_F(RichTextImportTest, TableRowsFollowTheLetterFromSetIDTwo) {
  THL7EditingModel model;
  // An observation left from earlier, so that the import has something to replace.
  model.SetOBX(0, Supports<IOBX>(THL7ComboBase::SegmentFromString("OBX", "OBX|1|ST|OLD")));
  // Builds one RTF table row of two cells: \trowd opens the row, each \cellx gives a cell's right
  // edge, and \cell and \row close the cells and the row.
  auto row = [](const std::string& a, const std::string& b) {
    return "\\trowd\\cellx2000\\cellx4000\\intbl " + a + "\\cell " + b + "\\cell \\row ";
  };
  const std::string table = "{\\b PAST HISTORY:}\\par " + row("Date", "Condition") +
                            row("12 March 2001", "Asthma");
  // The second argument asks for tables to be turned into observations. It is the only difference
  // from the second import below, which passes false.
  model.RTF2ORU("{\\rtf1 Results\\par " + table + "\\pard\\par}", true, false, false);
  // Stops the test on an empty list, because the loop below would otherwise pass without checking
  // anything.
  ASSERT_GT(model.OBX_Count(), 0) << "the table was not taken as a data table";
  // Set ID 1 belongs to the simple OBX that holds the letter, so the list starts one higher: index
  // 0 has "2", index 1 has "3".
  for (std::int32_t index = 0; index < model.OBX_Count(); ++index)
    EXPECT_EQ(model.OBX(index)->GetSet_ID(), std::to_string(index + 2)) << index;
  // Without tables the old observations are gone all the same.
  THL7EditingModel none;
  none.SetOBX(0, Supports<IOBX>(THL7ComboBase::SegmentFromString("OBX", "OBX|1|ST|OLD")));
  none.RTF2ORU("{\\rtf1 Results\\par " + table + "\\pard\\par}", false, false, false);
  EXPECT_EQ(none.OBX_Count(), 0);
}

TEST_F(RichTextImportTest, TheClipboardGivesRichTextOrTextAndIsEmptied) {
  struct Case {
    const char* name;
    std::map<TClipboardFormat, std::string> data;
    bool textOnly;
    const char* letterStart;
    // True when the model's RTF must still contain the source's own rich text.
    bool fromRTF;
  };
  const Case cases[] = {
      {"rich text before text",
       {{TClipboardFormat::cfRichText, "{\\rtf1 From RTF\\par}"},
        {TClipboardFormat::cfUnicodeText, "From text"}},
       false, "From RTF", true},
      {"the capture setting leaves the rich text",
       {{TClipboardFormat::cfRichText, "{\\rtf1 From RTF\\par}"},
        {TClipboardFormat::cfUnicodeText, "From text"}},
       true, "From text", false},
      {"8-bit text in the system code page",
       {{TClipboardFormat::cfText, std::string("Caf\xE9")}}, false, "Caf\xC3\xA9", false},
      {"invalid UTF-8 gets replacement characters",
       {{TClipboardFormat::cfUnicodeText, std::string("A\xFFZ")}}, false, "A\xEF\xBF\xBDZ",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written for every case, "0" as well as "1", because the value set by one case would
    // otherwise carry over into the next.
    Storage->Set("CAPTURE_MESSAGE", "CAPTURE_RTF_OFF", c.textOnly ? "1" : "0");
    // A new source per case starts FCleared at 0, so the check for 1 below means that this one
    // import emptied it once.
    TRef<TImportDataSource> source = MakeRef<TImportDataSource>();
    source->FData = c.data;
    THL7EditingModel model;
    model.ImportFromDataSource(*source, false, false, false);
    // The letter is held as UTF-8 whatever the source format: the single byte E9 arrives as C3 A9,
    // and the invalid byte FF as EF BF BD.
    EXPECT_EQ(model.SimpleOBXString().rfind(c.letterStart, 0), 0u) << model.SimpleOBXString();
    EXPECT_EQ(source->FCleared, 1);
    EXPECT_TRUE(source->FData.empty());
    // Text becomes RTF made from the letter; the letter's own RTF is kept otherwise.
    EXPECT_EQ(model.RTF().find("From RTF") != std::string::npos, c.fromRTF) << model.RTF();
    EXPECT_FALSE(model.RTF().empty());
  }
  // Nothing usable: nothing changes, nothing is emptied.
  TRef<TImportDataSource> empty = MakeRef<TImportDataSource>();
  THL7EditingModel model;
  model.SetSimpleOBXString("kept");
  model.ImportFromDataSource(*empty, false, false, false);
  EXPECT_EQ(model.SimpleOBXString(), "kept");
  EXPECT_EQ(empty->FCleared, 0);
}

TEST_F(RichTextImportTest, AReferencePageNamesItsOwnPatientAndSkipsExtraction) {
  // Overrides the 0 from SetUp, so that line detection is on and the skipped extraction is due to
  // the page itself.
  Storage->Set("COMSERVER", "LINE_DETECTION_COUNT", "50");
  // The first line looks like a patient heading. If it were extracted, the patient would be SMITH
  // with a date of birth; the checks below want UPTODATE and an empty date.
  Source->FData[TClipboardFormat::cfUnicodeText] =
      "RE: John SMITH DOB: 1/1/1970\r\nUpToDate performs bullet reviews";
  THL7EditingModel model;
  model.ImportFromDataSource(*Source, false, false, false);
  EXPECT_EQ(model.PID()->GetPatient_Name(0)->GetFamilyName(), "UPTODATE");
  EXPECT_EQ(model.PID()->GetPatient_Name(0)->GetGivenName(), "Reference");
  EXPECT_EQ(model.PID()->GetDate_Of_Birth(), "");
  // The word "bullet" in the page text is turned into "*".
  EXPECT_NE(model.SimpleOBXString().find("UpToDate performs * reviews"), std::string::npos);
}

TEST_F(RichTextImportTest, ShapeTextIsShownFromTheLetterRead) {
  Source->FData[TClipboardFormat::cfRichText] =
      "{\\rtf1{\\shp{\\*\\shpinst{\\shptxt Inside a shape\\par}}}After\\par}";
  THL7EditingModel model;
  model.ImportFromDataSource(*Source, false, false, false);
  // The display must not carry the source's shape group, so the RTF is not simply the bytes that
  // were imported.
  EXPECT_EQ(model.RTF().find("\\shptxt"), std::string::npos) << model.RTF();
}

TEST_F(RichTextImportTest, DataObjectsAreOnlyRead) {
  THL7EditingModel model;
  std::string text;
  std::string binary;
  TImportDataFormat format = dfNone;
  Source->FData[TClipboardFormat::cfRichText] = "{\\rtf1 A\\par}";
  Source->FData[TClipboardFormat::cfUnicodeText] = "A text";
  // The result is empty as the source offers no HL7; what was found comes back through the other
  // arguments. Rich text wins over text, is delivered in binary, and leaves text empty although
  // both formats are present.
  EXPECT_EQ(model.GetHL7DataFromDataObject(*Source, text, binary, format), "");
  EXPECT_EQ(format, dfRTF);
  EXPECT_EQ(binary, "{\\rtf1 A\\par}");
  EXPECT_EQ(text, "");
  EXPECT_EQ(model.GetHL7FTFromDataObject(*Source).rfind("A", 0), 0u);
  // With the rich text gone, the same call falls back to the text and reports dfText.
  Source->FData.erase(TClipboardFormat::cfRichText);
  model.GetHL7DataFromDataObject(*Source, text, binary, format);
  EXPECT_EQ(format, dfText);
  EXPECT_EQ(text, "A text");
  // None of the calls so far may empty the source, unlike ImportFromDataSource, which clears what
  // it has used.
  EXPECT_EQ(Source->FCleared, 0);

  std::string read;
  // The text reader refuses the rich text format outright, although the source could be asked for
  // it.
  ExpectEditingFailure(
      [&] { IDataObject_GetTextData(*Source, TClipboardFormat::cfRichText, read); },
      kUseBinaryDataForRTF);
  Source->FData.clear();
  // Two kinds of nothing: a source without a usable format raises, while a null source returns
  // false and shows one message box.
  ExpectEditingFailure([&] { model.ORUFromDataObject(Source.get(), smSend); },
                       kNoCompatibleFormats);
  std::vector<std::string> boxes;
  // The hook writes into the local boxes by reference, so it is taken off again before boxes goes
  // out of scope.
  SetMessageBoxHook([&](TMsgDlgType, const std::string& box) { boxes.push_back(box); });
  EXPECT_FALSE(model.ORUFromDataObject(nullptr, smSend));
  SetMessageBoxHook(nullptr);
  EXPECT_EQ(boxes, std::vector<std::string>{kNoClipboardDataInFormat});
}

TEST_F(RichTextImportTest, FormFieldsAndWordProcessorHandOver) {
  THL7EditingModel model;
  // Segment variables are asked for but the letter has none, so the form fields are what fills the
  // patient and the order.
  model.RTF2ORU("{\\rtf1 {\\field{\\*\\fldinst MERGEFIELD ENT_FAMILY}{\\fldrslt Smith}} "
                "{\\field{\\*\\fldinst DATE \\\\@ \"d MMM yyyy\"}{\\fldrslt 1 Jan 2000}}\\par}",
                false, true, false);
  ASSERT_EQ(model.Fieldvalues().Count(), 2);
  EXPECT_EQ(model.Fieldvalues()[0], "ENT_FAMILY=Smith");
  // The shown result "1 Jan 2000" is read with the field's own picture "d MMM yyyy" and stored as
  // 20000101.
  EXPECT_EQ(model.Fieldvalues()[1], "DATE=20000101");
  // Without segment variables the known fields give the patient, the date the order's dates.
  EXPECT_EQ(model.PID()->GetPatient_Name(0)->GetFamilyName(), "Smith");
  EXPECT_EQ(model.OBR()->GetRequested_Date(), "20000101");
  EXPECT_EQ(model.OBR()->GetObservation_Date(), "20000101");
  EXPECT_EQ(model.OBR()->GetQuantityTiming(0)->GetStartDate(), "20000101");

  model.ORUSetWordFreeText("Dear Doctor");
  EXPECT_EQ(model.SimpleOBXString(), "Dear Doctor");
  EXPECT_EQ(model.OBX_Simple()->GetSet_ID(), "1");

  Storage->Set("COMSERVER", "LINE_DETECTION_COUNT", "50");
  THL7EditingModel word;
  word.HL7PatientFinder().SetEnabled(false);
  // The first call does two things: it reads the patient from the heading and makes the text the
  // letter. The second finds DOE already named and changes neither.
  word.ORUWordParseDemographics("RE: Jane DOE DOB: 2/3/1980");
  EXPECT_EQ(word.PID()->GetPatient_Name(0)->GetFamilyName(), "DOE");
  // A patient already named is left alone, and so is the letter.
  word.ORUWordParseDemographics("RE: John SMITH");
  EXPECT_EQ(word.PID()->GetPatient_Name(0)->GetFamilyName(), "DOE");
  EXPECT_EQ(word.SimpleOBXString(), "RE: Jane DOE DOB: 2/3/1980");
}

}  // namespace halyard
