// The built-in report templates read back through the RTF layer: their markers with captions in
// layout order, their texts, identifiers and report types, and the marker document.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hl7/RegisterHL7.h"
#include "hl7client/TemplateRTFReader.h"
#include "hl7client/templates/ebCreateTemplates.h"

namespace halyard {
namespace {

using TFields = std::vector<TReadTemplateField>;

// Markers come in two spellings, a ZFD segment with '|' between its parts and a short form with
// ';'. Both must read back unchanged. The three letters share this block as the end of their field
// lists.
const TFields kSignatureFields = {
    {"ZFD|SIMPLE^^L|sSTF|dtHL7ST|Staff_Name.Prefix", "Prefix"},
    {"ZFD|SIMPLE^^L|sSTF|dtHL7ST|Staff_Name.GivenName", "Given Name"},
    {"ZFD|SIMPLE^^L|sSTF|dtHL7ST|Staff_Name.FamilyName", "Family Name"},
    {"sSTF;dtHL7ST;Practice_Address.OtherDesignation", "Practice Name"},
    {"sSTF;dtHL7ST;Practice_Address.StreetAddress", "Practice Street"},
    {"sSTF;dtHL7ST;Practice_Address.City", "Practice City"},
    {"sSTF;dtHL7ST;Practice_Address.State", "Practice State"},
    {"sSTF;dtHL7ST;Practice_Address.PostCode", "Practice PostCode"},
    {"sSTF;dtHL7ST;Phone_Work_Area_Code", "Practice Area Code"},
    {"sSTF;dtHL7ST;Phone_Work", "Practice Phone"},
};

// The two specialist letters begin with these ten. Their order is that of the layout, and as lists
// are compared element by element, moving a marker in the letter means moving it here.
const TFields kLetterFields = {
    {"sOBR;dtDisplay;Display_Observation_Date", "Observation Date"},
    {"sOBR;dtDisplay;Display_Ordering_Provider", "Provider Name"},
    {"sOBR;dtDisplay;Display_Ordering_Provider_Practice", "Provider Practice"},
    {"sOBR;dtDisplay;Display_Ordering_Provider_Address_Line1", "Provider Address Line1"},
    {"sOBR;dtDisplay;Display_Ordering_Provider_Address_Line2", "Provider Address Line2"},
    {"sOBR;dtDisplay;Display_Copy_Doctors", "Copies To"},
    {"sPID;dtDisplay;Display_Patientname", "Patient Name"},
    {"sPID;dtDisplay;Display_DOB", "DOB"},
    {"sPID;dtDisplay;Display_Address", "Patient Address"},
    {"sOBR;dtDisplay;Display_Ordering_Salut", "Salut"},
};

// The parts are joined in the order given, with duplicates kept, since a marker may stand in a
// template more than once.
TFields Join(std::initializer_list<TFields> parts) {
  TFields joined;
  for (const TFields& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// The free-standing CE list of the report types needs the HL7 classes.
class TemplateCreateTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterHL7(); }
};

// The create methods take different arguments. Gathering their results in this type lets one table
// hold them all as functions without parameters.
struct TMade {
  std::string RTF;
  TRef<IHL7CE> ID;
};

TEST_F(TemplateCreateTest, EachTemplateHoldsItsMarkersInOrderAndItsIdentifier) {
  // The functions in the table capture `maker` by reference, so it has to be declared before the
  // table and live as long as it.
  TRef<ITemplates> maker = NewTemplateCreator();
  struct Case {
    const char* Name;
    std::function<TMade()> Make;
    TFields Fields;
    const char* ID;
    const char* Text;
  };
  const Case cases[] = {
      {"letter",
       [&] {
         TMade made;
         // An empty body and an unblocked signature give the full letter, so all ten signature
         // markers are expected after the ten of the letter.
         maker->CreateLetterTemplate(made.RTF, made.ID, "", false);
         return made;
       },
       Join({kLetterFields, kSignatureFields}), "0252557D-9429-4F07-B758-DF2228313780",
       "Specialist Letter"},
      {"letter with past history",
       [&] {
         TMade made;
         // This letter differs from the plain one by a single marker, the past history, between
         // the letter's fields and the signature: 21 in all.
         maker->CreateLetterWithPastHistoryTemplate(made.RTF, made.ID);
         return made;
       },
       Join({kLetterFields,
             {{"ZFD|SIMPLE^^L|sPID|dtTextTable|Past_History", "Past History"}},
             kSignatureFields}),
       "D1835973-B46B-4340-AAC7-4C1E18980B47", "Specialist Letter with Past History"},
      {"patient letter",
       [&] {
         TMade made;
         maker->CreatePatientLetterTemplate(made.RTF, made.ID, "", false);
         return made;
       },
       Join({{{"sOBR;dtDisplay;Display_Observation_Date", "Observation Date"},
              {"sPID;dtDisplay;Display_Patientname", "Patient Name"},
              {"sPID;dtDisplay;Display_Address_Line1", "Address"},
              {"sPID;dtDisplay;Display_Address_Line2", "Address"},
              {"sOBR;dtDisplay;Display_Copy_Doctors", "Copies to Doctors"},
              {"sPID;dtHL7ST;Patients_Legal_Name.GivenName", "Given Name"}},
             kSignatureFields}),
       "12A7EB61-48B8-41F4-B4CC-88F86B16C89C", "Patient Letter"},
      {"histology report",
       [&] {
         TMade made;
         TRef<IHL7CEList> types;
         // The report types are dropped here. HistologyReportTypesAndSections checks them.
         maker->CreateHistologyTemplate(made.RTF, made.ID, types);
         return made;
       },
       {{"sOBR;dtDisplay;Display_Observation_Date", "Observation Date"},
        {"sOBR;dtHL7ST;Filler_Order_No.EntityIdentifier", "Identifier"},
        {"sOBR;dtHL7XCN;Principle_Result_Interpeter_Name", "Interpeter Name"}},
       "18A9438E-6E84-4D55-AF53-8DC299EF8E18", "Histology Report"},
      {"medical certificate",
       [&] {
         TMade made;
         // The observation date stands in the certificate three times, and the list below must
         // name it each time.
         maker->CreateMedicalCertificateTemplate(made.RTF, made.ID);
         return made;
       },
       {{"sPID;dtDisplay;Display_Address_Label", "Display Address Label"},
        {"sOBR;dtDisplay;Display_Observation_Date", "Observation Date"},
        {"sOBR;dtDisplay;Display_Observation_Date", "Observation Date"},
        {"sPID;dtDisplay;Patients_Legal_Name.GivenName", "Patient Demographics:First Name"},
        {"sOBR;dtDisplay;Display_Observation_Date", "Observation Date"},
        {"sOBR;dtDisplay;Display_Observation_Date_Plus2", "Observation Date Plus2"},
        {"ZFD|SIMPLE^^L|sSTF|dtHL7XPN|Staff_Name", "Doctor:Full Details"},
        {"ZFD|SIMPLE^^L|sSTF|dtHL7XAD|Practice_Address", "Practice Address"}},
       "D7DACC6-1749-4739-966F-52993D6B053", "Medical Certificate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The template is made inside the loop, under the trace of its row, so a failure in making it
    // is reported with the template's name.
    const TMade made = c.Make();
    ASSERT_TRUE(made.RTF.starts_with("{\\rtf1")) << made.RTF;
    EXPECT_NE(made.RTF.find("{\\fonttbl{\\f0\\fnil\\fcharset0 Times New Roman;}}"),
              std::string::npos);
    EXPECT_NE(made.RTF.find("{\\colortbl;"), std::string::npos);
    const TReadTemplate read = ReadTemplateRTF(made.RTF);
    EXPECT_TRUE(read.Balanced) << made.RTF;
    // One comparison covers the names, captions, order and number of the markers.
    EXPECT_EQ(read.Fields, c.Fields) << made.RTF;
    // The identifier is dereferenced next, so a null one has to end the test here.
    ASSERT_TRUE(made.ID);
    EXPECT_EQ(made.ID->GetIdentifier(), c.ID);
    EXPECT_EQ(made.ID->GetText(), c.Text);
    EXPECT_EQ(made.ID->GetNameOfCodingSystem(), "GUID");
  }
}

TEST_F(TemplateCreateTest, BodyTextAndSignatureBlockOfTheLetters) {
  TRef<ITemplates> maker = NewTemplateCreator();
  struct Case {
    const char* Name;
    bool PatientLetter;
    std::string Body;
    bool BlockSignature;
    const char* Expected;  // in the body; null: neither "Thank you " nor a body
    bool KindRegards;
  };
  // The second row's body has braces and a backslash, which are RTF's own characters, and UTF-8
  // characters of two, three and four bytes. All must come back as they went in. The two kinds of
  // letter differ when the body is empty: only the specialist letter then says "Thank you ".
  const Case cases[] = {
      {"letter without body", false, "", false, "Thank you ", true},
      {"letter with body", false, "See attached {results} \\ \xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80",
       false, "See attached {results} \\ \xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80", true},
      {"letter, signature blocked", false, "", true, "Thank you ", false},
      {"patient letter without body", true, "", false, nullptr, true},
      {"patient letter with body", true, "Your results are normal.", false,
       "Your results are normal.", true},
      {"patient letter, signature blocked", true, "Hello", true, "Hello", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string rtf;
    TRef<IHL7CE> id;
    if (c.PatientLetter) maker->CreatePatientLetterTemplate(rtf, id, c.Body, c.BlockSignature);
    else maker->CreateLetterTemplate(rtf, id, c.Body, c.BlockSignature);
    const TReadTemplate read = ReadTemplateRTF(rtf);
    EXPECT_TRUE(read.Balanced);
    if (c.Expected) { EXPECT_NE(read.Body.find(c.Expected), std::string::npos) << read.Body; }
    // A given body replaces the standard sentence, it is not added to it. The patient letter has
    // no such sentence, with or without a body.
    if (c.Expected == nullptr || !c.Body.empty()) {
      EXPECT_EQ(read.Body.find("Thank you"), std::string::npos) << read.Body;
    }
    EXPECT_EQ(read.Body.find("Kind regards,") != std::string::npos, c.KindRegards) << read.Body;
    // Blocking the signature must remove the greeting and the staff markers together, so both are
    // checked against the same flag. One marker name with sSTF in it is enough to set this.
    bool staffMarker = false;
    for (const auto& name : read.FieldNames())
      staffMarker = staffMarker || name.find("sSTF") != std::string::npos;
    EXPECT_EQ(staffMarker, c.KindRegards);
  }
}

TEST_F(TemplateCreateTest, LetterLayoutKeepsItsLinesAndSalutation) {
  std::string rtf;
  TRef<IHL7CE> id;
  NewTemplateCreator()->CreateLetterTemplate(rtf, id, "", false);
  const TReadTemplate read = ReadTemplateRTF(rtf);
  EXPECT_NE(read.Body.find("Re:\t"), std::string::npos) << read.Body;
  EXPECT_NE(read.Body.find(" DOB: "), std::string::npos);
  // Markers are read into Fields and leave no text in Body, which is why the salutation reads
  // "Dear ," with nothing before the comma.
  EXPECT_NE(read.Body.find("\n\nDear ,\n\n\nThank you \n\n\nKind regards,\n\n\n\n"),
            std::string::npos)
      << read.Body;
  // The second address paragraph is indented, the Re: paragraph has its tab stop at 1.2 cm.
  EXPECT_NE(rtf.find("\\li400"), std::string::npos);
  // RTF measures in twips, 1440 to the inch: 1.2 cm / 2.54 * 1440 is about 680.
  EXPECT_NE(rtf.find("\\tx680"), std::string::npos);
  EXPECT_NE(rtf.find("\\qr"), std::string::npos) << "the date stands right";
}

TEST_F(TemplateCreateTest, HistologyReportTypesAndSections) {
  std::string rtf;
  TRef<IHL7CE> id;
  TRef<IHL7CEList> types;
  NewTemplateCreator()->CreateHistologyTemplate(rtf, id, types);
  ASSERT_TRUE(types);
  ASSERT_EQ(types->GetCount(), 1);
  EXPECT_EQ(types->GetItem(0)->GetIdentifier(), "22036-8");
  EXPECT_EQ(types->GetItem(0)->GetText(), "Histology Report");
  // "LN" is HL7's name for the LOINC coding system, unlike the template's own identifier, which is
  // a "GUID".
  EXPECT_EQ(types->GetItem(0)->GetNameOfCodingSystem(), "LN");
  const TReadTemplate read = ReadTemplateRTF(rtf);
  EXPECT_NE(read.Body.find("Lab No:"), std::string::npos);
  // Four line breaks in a row leave three empty lines under each heading for the findings.
  EXPECT_NE(read.Body.find("Specimen:\n\n\n\nMacroscopic:\n\n\n\nMicroscopic:\n\n\n\nSummary:"),
            std::string::npos)
      << read.Body;
  // RTF gives font sizes in half points, so 28 is 14 point.
  EXPECT_NE(rtf.find("\\fs28"), std::string::npos) << "headings in 14 point";
}

TEST_F(TemplateCreateTest, MedicalCertificateText) {
  std::string rtf;
  TRef<IHL7CE> id;
  NewTemplateCreator()->CreateMedicalCertificateTemplate(rtf, id);
  const TReadTemplate read = ReadTemplateRTF(rtf);
  // The markers leave gaps in the text: the two blanks after "from" and the blank before the full
  // stop are where dates go. The row of dots must be followed directly by a line break, so a
  // longer row fails too.
  for (const std::string& part :
       {std::string("PATIENT DETAILS:\n\n"), std::string("Examination Date: "),
        std::string("Date of Issue: "), std::string("MEDICAL CERTIFICATE:\n\n"),
        std::string(" is suffering from a medical condition and that they are unfit for "
                    "work/study for 02 days from  up until .\n\n\n\n" +
                    std::string(63, '.') + "\n")}) {
    SCOPED_TRACE(part);
    EXPECT_NE(read.Body.find(part), std::string::npos) << read.Body;
  }
  // Again in half points: 18 is 9 point.
  EXPECT_NE(rtf.find("\\fs18"), std::string::npos) << "details in 9 point";
}

TEST_F(TemplateCreateTest, MarkerDocumentFollowsTheFieldSet) {
  const TReadTemplateField pastHistory{"ZFD|SIMPLE^^L|sPID|dtTextTable|Past_History",
                                       "Past History"};
  struct Case {
    int FieldsSet;
    std::size_t Count;
  };
  // Set 1 gives all twelve markers and set 2 the past history alone. Set 3 still gives twelve, not
  // thirteen, as set 1 already includes the past history.
  const Case cases[] = {{0, 0}, {1, 12}, {2, 1}, {3, 12}};
  // One writer serves all rounds. The text put in first, and the markers of each round before,
  // must be gone after the next call; otherwise the third row would count 13 markers instead of 1.
  TRTFTemplateWriter document;
  document.Text("left over from before");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.FieldsSet);
    InsertTemplateFieldMarkers(document, c.FieldsSet);
    const TReadTemplate read = ReadTemplateRTF(document.Document());
    EXPECT_TRUE(read.Balanced);
    EXPECT_EQ(read.Body.find("left over"), std::string::npos) << "the document is cleared";
    ASSERT_EQ(read.Fields.size(), c.Count);
    // The past history is last in every set that is not empty. The count is checked first, because
    // back() on an empty list is undefined.
    if (c.Count > 0) { EXPECT_EQ(read.Fields.back(), pastHistory); }
  }
  InsertTemplateFieldMarkers(document, 1);
  const TReadTemplate all = ReadTemplateRTF(document.Document());
  const TFields expected = {
      {"sPID;dtDisplay;Display_Address_Label", "Address"},
      {"sOBR;dtDisplay;Display_Observation_Date", "Observation Date"},
      {"sPID;dtDisplay;Display_DOB", "DOB"},
      {"sPID;dtDisplay;Display_Address", "Address"},
      {"sOBR;dtDisplay;Display_Copy_Doctors", "Copies to"},
      {"sPID;dtHL7ST;Patients_Legal_Name.GivenName", "Given Name"},
      {"sOBR;dtHL7XCN;Principle_Result_Interpeter_Name", "Interpeter"},
      {"sOBR;dtDisplay;Display_Ordering_Provider_Address", "Provider Address"},
      {"sOBR;dtDisplay;Display_Ordering_Salut", "Salut"},
      {"sOBR;dtHL7ST;Filler_Order_No.EntityIdentifier", "Identifier"},
      {"sPID;dtDisplay;Display_Patientname", "Patient Name"},
      pastHistory,
  };
  // The counts above do not show which markers were written, so the full set is compared once by
  // name, caption and order.
  EXPECT_EQ(all.Fields, expected);
}

TEST(RTFTemplateWriterTest, TextAndFieldsReadBackExactly) {
  struct Case {
    const char* Name;
    std::string Text;
    std::string Body;  // as read back
  };
  // "\r\n" and a lone "\r" each read back as one line break, so "b\r\nc\rd" has two breaks, not
  // three. The tab stays a tab.
  const Case cases[] = {
      {"controls", "a\tb\r\nc\rd", "a\tb\nc\nd"},
      {"RTF's own characters", "{x} \\par", "{x} \\par"},
      {"above 127 and beyond the BMP", "\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x98\x80",
       "\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRTFTemplateWriter writer;
    writer.Text(c.Text);
    // The name holds a backslash and braces, which would end or nest RTF groups if they were
    // written as they are.
    writer.Field("ZFD|SIMPLE^^L|sPID|dtHL7ST|A\\B{C}", "Caption \xC3\xA9");
    const std::string rtf = writer.Document();
    // The document must be plain 7-bit text, with other characters written as escapes. The cast
    // matters: where char is signed, a byte such as 0xC3 is negative and would pass the
    // comparison.
    for (char byte : rtf) EXPECT_LT(static_cast<unsigned char>(byte), 0x80) << rtf;
    const TReadTemplate read = ReadTemplateRTF(rtf);
    EXPECT_TRUE(read.Balanced);
    // The caption must not show up in the body, although both are written to the same document.
    EXPECT_EQ(read.Body, c.Body);
    ASSERT_EQ(read.Fields.size(), 1u);
    EXPECT_EQ(read.Fields[0].Name, "ZFD|SIMPLE^^L|sPID|dtHL7ST|A\\B{C}");
    EXPECT_EQ(read.Fields[0].Caption, "Caption \xC3\xA9");
  }
}

}  // namespace
}  // namespace halyard
