// The captured order form mapper: fields read by name into the patient, the providers and the
// requests, and the ORM^O01 assembled from them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "capture/MapMetafileFormFieldToORM.h"
#include "capture/UOBXItems.h"
#include "core/Streams.h"
#include "editing/EditingTestSupport.h"
#include "editing/HL7EditingModelBase.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7client/calls/HL7RepositoryConsent.h"
#include "hl7client/handlers/ORMHandler.h"
#include "hl7client/orders/MessageKey.h"
#include "repository/ebAUSPathListRequests.h"
#include "support/LinesLog.h"
#include "support/ScopedEnv.h"
#include "support/TestHelpers.h"

namespace halyard {

namespace {

using TOrderMapFields = std::vector<std::pair<std::string, std::vector<std::string>>>;

// The segments of an ER7 text, one per line, without the CRs.
std::string OrderMapLines(const std::string& text) {
  // With line feeds a failed comparison is shown by GoogleTest as a difference of lines, segment
  // by segment.
  std::string lines = text;
  for (char& ch : lines)
    if (ch == '\r') ch = '\n';
  return lines;
}

}  // namespace

// Each test gets a mapper of its own with a fixed clock, counted GUIDs and a fixed time zone, so
// that whole messages can be compared as text. The tests change Fields and then call the mapper,
// which reads the form through a pointer to it.
class MapMetafileFormFieldToORMTest : public TEditingTest {
 protected:
  void SetUp() override {
    // The base comes first here and last in TearDown. The ORM access and the key's hash function
    // are registered before the mapper that needs them is made.
    TEditingTest::SetUp();
    RegisterORMAccess();
    InstallMessageKeyHash();
    Own = NewMapper();
  }
  void TearDown() override {
    // The mapper goes first, while the hash function and the ORM access it uses are still
    // registered.
    Own.reset();
    SetMessageKeyHashFunction(nullptr);
    UnregisterORMAccess();
    TEditingTest::TearDown();
  }
  // A mapper on Fields with the form GUIDs 1, 2, 3 ... and the clock at 28/12/2026 10:30.
  std::unique_ptr<TMetafileOrderFormORMMapper> NewMapper() {
    auto mapper = std::make_unique<TMetafileOrderFormORMMapper>();
    // The mapper keeps the address: a later Field() or Form() is seen by its next read without
    // another call here, so Fields must outlive the mapper.
    mapper->SetFieldsDict(&Fields);
    mapper->SetDefaultCountryHL7Code("AUS");
    // Only the first part of the GUID is counted up. In a message it shows as base-32 text: 1
    // gives AAAAAAI and then A's, 4 gives AAAAABA and 5 gives AAAAABI.
    mapper->SetGUIDSource([this] {
      TGUID guid;
      guid.D1 = ++GUIDs;
      return guid;
    });
    mapper->SetNowSource([] { return std::string("202612281030+1000"); });
    return mapper;
  }
  void Field(const std::string& name, const std::vector<std::string>& texts) {
    TImageTextList& list = Fields[name];
    // operator[] creates the name even when no texts follow, so an empty list tests a field that
    // is present without any text. kValueOnlyRect stands in each text where a position on the page
    // would be.
    list.clear();
    for (const std::string& text : texts) list.emplace_back(text, kValueOnlyRect, 0, 0);
  }
  void Form(const TOrderMapFields& fields) {
    // The whole form is replaced, so no field of an earlier case remains. A name given twice keeps
    // its last texts.
    Fields.clear();
    for (const auto& [name, texts] : fields) Field(name, texts);
  }
  // The message with MSH-7 (the container's own clock) as "<now>".
  static std::string Masked(std::string text) {
    // The bar behind MSH counts as field 1 itself, so field 7 lies between the sixth and the
    // seventh bar. A text with fewer bars, such as an empty message, comes back unchanged.
    std::size_t start = 0;
    for (int bar = 0; bar < 6 && start != std::string::npos; ++bar)
      start = text.find('|', start + 1);
    const std::size_t end = start == std::string::npos ? start : text.find('|', start + 1);
    if (end != std::string::npos) text.replace(start + 1, end - start - 1, "<now>");
    return text;
  }
  std::string Build(const std::string& nonce = "NONCE", TStream* pdf = nullptr) {
    // No observations come from the form here; those in the message are the mapper's own. A
    // refusal is recorded as a failure but does not end the test, which then also shows the
    // message it got.
    TOBXItemList items;
    EXPECT_TRUE(Own->FieldsAndModelToHL7(nonce, pdf, items));
    return Masked(Own->OrderMessage());
  }
  TRef<IPID> PID() { return Own->HL7Model().PID(); }
  // Any name other than PID and ORC gives the OBR, so a misspelt one would not be noticed here.
  std::string ModelSegment(const std::string& name) {
    THL7EditingModelBase& model = Own->HL7Model();
    if (name == "PID") return model.PID_Text();
    if (name == "ORC") return model.ORC_Text();
    return model.OBR_Text();
  }

  // Brisbane has no daylight saving, so the expected times end in +1000 in January as in December.
  TScopedTimeZone Zone{"Australia/Brisbane"};
  TFieldDictionary Fields;
  std::unique_ptr<TMetafileOrderFormORMMapper> Own;
  std::uint32_t GUIDs = 0;
};

// ---------------------------------------------------------------------------------------------
// The assembled message

TEST_F(MapMetafileFormFieldToORMTest, GoldenOrderMessages) {
  // The cases run through one mapper, one after the other. The comparison therefore also finds
  // values that an earlier form left behind.
  struct TCase {
    const char* Name;
    TOrderMapFields Form;
    // The nonce stands in MSH-8 and again as the first entry of the list that also holds the
    // access key and the barcode. When it is empty, MSH-8 is empty too and the list begins with
    // the key.
    std::string Nonce;
    // The bytes come out as Base64 in an ED observation, %PDF as JVBERg==. Without bytes that
    // observation is left out and the next one takes its number: the address list is OBX 4 in the
    // first case and OBX 3 in the second.
    std::string PDF;
    // GUIDs and control IDs run on through the cases: CTRL3, CTRL5, CTRL7 and so on, and one GUID
    // for each message even where a barcode makes it needless. A case added, removed or moved
    // changes the texts, and the keys, of those after it.
    std::string Expected;
  };
  // Each test gets its own ORC and OBR, numbered -1, -2, -3 under one group number, while the
  // observations stand only behind the first OBR. The barcode ABC-12345 splits into the namespace
  // ABC and the number 12345. A barcode of 12345 alone becomes the namespace itself: the group is
  // then ORDER1^12345 and the orders are -1^12345 and -2^12345. A Country field wins over the
  // default: NZL changes the version and profile entries of MSH, though the default set is AUS.
  const TCase kCases[] = {
      {"three tests without a barcode",
       {{"Patient - Surname, Given names", {"SMITH, John Paul"}},
        {"Patient Date of Birth - dd/mm/yyyy", {"03/04/1970"}},
        {"Patient Sex (BP)", {"M"}},
        {"Ordered Tests", {"FBC; UEC; LFT"}},
        {"Ordering Provider Number", {"2426621B"}},
        {"Ordering Provider Name - Title Given Family", {"Dr Jane Citizen"}},
        {"Order Copy Doctors", {"Dr A Smith, 1 Main St", "Brisbane QLD 4000"}},
        {"Order Clinical Notes", {"Fever"}}},
       "NONCE",
       "%PDF",
       "MSH|^~\\&|HALYARD^; QDPRN|HOMEAF|||<now>|NONCE|ORM^O01^ORM_O01|CTRL3|P|2.4^AUS&Austr"
       "alia&ISO3166_1^HL7AU-OO-ORM-201701&&L|||||AUS|UNICODE UTF-8|||HL7AUSD-STD-OO-ADRM-20"
       "21.1||||||NONCE^^QD_NONCE~eIeu8uqAko2YBqFl5/HkLdaJGwoGCWQHxs77UQ==^^QD_DATA_ACCESS_K"
       "EY~AAAAAAIAAAAAAAAAAAAAAAAAAA^^BARCODE\r"
       "PID|||||SMITH^John^Paul^^^^L||19700403|M\r"
       "ORC|NW|AAAAAAIAAAAAAAAAAAAAAAAAAA-1^HOMEAF||AAAAAAIAAAAAAAAAAAAAAAAAAA^HOMEAF|||||20"
       "2612281030+1000|||2426621B^Citizen^Jane^^^Dr^^^AUSHICPR^L^^^UPIN|||202612281030+1000"
       "||||||HOMEAF\r"
       "OBR|1|AAAAAAIAAAAAAAAAAAAAAAAAAA-1^HOMEAF||^FBC||||||||||||2426621B^Citizen^Jane^^^D"
       "r^^^AUSHICPR^L^^^UPIN||||||||||||^Smith^A^^^Dr\r"
       "OBX|1|FT|11492-6^History and Physical Notes^LN||Fever||||||F\r"
       "OBX|2|FT|394838008^Test request^SCT^CAPTURED_TESTS_REQUEST^Captured test request^L||"
       "FBC; UEC; LFT||||||F\r"
       "OBX|3|ED|PDF^^AUSPDI||^application^pdf^Base64^JVBERg==||||||F\r"
       "OBX|4|XAD|OBR28_XAD_LIST^Result copies to Addresses^L||1 Main St Brisbane^^^QLD^4000"
       "||||||F\r"
       "ORC|NW|AAAAAAIAAAAAAAAAAAAAAAAAAA-2^HOMEAF||AAAAAAIAAAAAAAAAAAAAAAAAAA^HOMEAF|||||20"
       "2612281030+1000|||2426621B^Citizen^Jane^^^Dr^^^AUSHICPR^L^^^UPIN|||202612281030+1000"
       "||||||HOMEAF\r"
       "OBR|2|AAAAAAIAAAAAAAAAAAAAAAAAAA-2^HOMEAF||^UEC||||||||||||2426621B^Citizen^Jane^^^D"
       "r^^^AUSHICPR^L^^^UPIN||||||||||||^Smith^A^^^Dr\r"
       "ORC|NW|AAAAAAIAAAAAAAAAAAAAAAAAAA-3^HOMEAF||AAAAAAIAAAAAAAAAAAAAAAAAAA^HOMEAF|||||20"
       "2612281030+1000|||2426621B^Citizen^Jane^^^Dr^^^AUSHICPR^L^^^UPIN|||202612281030+1000"
       "||||||HOMEAF\r"
       "OBR|3|AAAAAAIAAAAAAAAAAAAAAAAAAA-3^HOMEAF||^LFT||||||||||||2426621B^Citizen^Jane^^^D"
       "r^^^AUSHICPR^L^^^UPIN||||||||||||^Smith^A^^^Dr\r"},
      {"barcode with namespace",
       {{"Patient Family names", {"SMITH"}},
        {"MD Barcode Text", {"ABC-12345"}},
        {"Ordered Tests", {"FBC; UEC"}}},
       "NONCE",
       "",
       "MSH|^~\\&|HALYARD^; QDPRN|HOMEAF|||<now>|NONCE|ORM^O01^ORM_O01|CTRL5|P|2.4^AUS&Austr"
       "alia&ISO3166_1^HL7AU-OO-ORM-201701&&L|||||AUS|UNICODE UTF-8|||HL7AUSD-STD-OO-ADRM-20"
       "21.1||||||NONCE^^QD_NONCE~elRlKPCwo7zd755kgVFUcKpc6HXtiUOey/DYNg==^^QD_DATA_ACCESS_K"
       "EY~ABC-12345^^BARCODE\r"
       "PID|||||SMITH^^^^^^L\r"
       "ORC|NW|12345-1^ABC||12345^ABC|||||202612281030+1000||||||202612281030+1000||||||HOME"
       "AF\r"
       "OBR|1|12345-1^ABC||^FBC\r"
       "OBX|1|FT|11492-6^History and Physical Notes^LN||||||||F\r"
       "OBX|2|FT|394838008^Test request^SCT^CAPTURED_TESTS_REQUEST^Captured test request^L||"
       "FBC; UEC||||||F\r"
       "OBX|3|XAD|OBR28_XAD_LIST^Result copies to Addresses^L||||||||F\r"
       "ORC|NW|12345-2^ABC||12345^ABC|||||202612281030+1000||||||202612281030+1000||||||HOME"
       "AF\r"
       "OBR|2|12345-2^ABC||^UEC\r"},
      {"barcode without namespace: a registrar order ID",
       {{"Patient Family names", {"SMITH"}},
        {"MD Barcode Text", {"12345"}},
        {"Ordered Tests", {"FBC; UEC"}}},
       "NONCE",
       "",
       "MSH|^~\\&|HALYARD^; QDPRN|HOMEAF|||<now>|NONCE|ORM^O01^ORM_O01|CTRL7|P|2.4^AUS&Austr"
       "alia&ISO3166_1^HL7AU-OO-ORM-201701&&L|||||AUS|UNICODE UTF-8|||HL7AUSD-STD-OO-ADRM-20"
       "21.1||||||NONCE^^QD_NONCE~IvZ+xu6p5iEfHXxlkH3OLrab8fB5e4Y0dYDdqw==^^QD_DATA_ACCESS_K"
       "EY~12345^^BARCODE\r"
       "PID|||||SMITH^^^^^^L\r"
       "ORC|NW|-1^12345||ORDER1^12345|||||202612281030+1000||||||202612281030+1000||||||HOME"
       "AF\r"
       "OBR|1|-1^12345||^FBC\r"
       "OBX|1|FT|11492-6^History and Physical Notes^LN||||||||F\r"
       "OBX|2|FT|394838008^Test request^SCT^CAPTURED_TESTS_REQUEST^Captured test request^L||"
       "FBC; UEC||||||F\r"
       "OBX|3|XAD|OBR28_XAD_LIST^Result copies to Addresses^L||||||||F\r"
       "ORC|NW|-2^12345||ORDER1^12345|||||202612281030+1000||||||202612281030+1000||||||HOME"
       "AF\r"
       "OBR|2|-2^12345||^UEC\r"},
      {"empty PDF: the set IDs close up",
       {{"Patient Family names", {"SMITH"}},
        {"Request to Provider Name", {"QML"}},
        {"Ordered Tests", {"FBC"}}},
       "NONCE",
       "",
       "MSH|^~\\&|HALYARD^; QDPRN|HOMEAF||QML|<now>|NONCE|ORM^O01^ORM_O01|CTRL9|P|2.4^AUS&Au"
       "stralia&ISO3166_1^HL7AU-OO-ORM-201701&&L|||||AUS|UNICODE UTF-8|||HL7AUSD-STD-OO-ADRM"
       "-2021.1||||||NONCE^^QD_NONCE~naa80SQ6Dbn8c1nHLX9gNGikIkhBWZQIIM3Fyg==^^QD_DATA_ACCES"
       "S_KEY~AAAAABAAAAAAAAAAAAAAAAAAAA^^BARCODE\r"
       "PID|||||SMITH^^^^^^L\r"
       "ORC|NW|AAAAABAAAAAAAAAAAAAAAAAAAA-1^HOMEAF||AAAAABAAAAAAAAAAAAAAAAAAAA^HOMEAF|||||20"
       "2612281030+1000||||||202612281030+1000||||||HOMEAF\r"
       "OBR|1|AAAAABAAAAAAAAAAAAAAAAAAAA-1^HOMEAF||^FBC\r"
       "OBX|1|FT|11492-6^History and Physical Notes^LN||||||||F\r"
       "OBX|2|FT|394838008^Test request^SCT^CAPTURED_TESTS_REQUEST^Captured test request^L||"
       "FBC||||||F\r"
       "OBX|3|ST|Request_To_Provider_Facility^Request To Provider Facility^L||QML||||||F\r"
       "OBX|4|XAD|OBR28_XAD_LIST^Result copies to Addresses^L||||||||F\r"},
      {"no nonce: no tests",
       {{"Patient Family names", {"SMITH"}}},
       "",
       "",
       "MSH|^~\\&|HALYARD^; QDPRN|HOMEAF|||<now>||ORM^O01^ORM_O01|CTRL11|P|2.4^AUS&Australia"
       "&ISO3166_1^HL7AU-OO-ORM-201701&&L|||||AUS|UNICODE UTF-8|||HL7AUSD-STD-OO-ADRM-2021.1"
       "||||||QG4H4wOGngQh2ZyCCNbq7gez8DIdzSFJ9t/c5g==^^QD_DATA_ACCESS_KEY~AAAAABIAAAAAAAAAA"
       "AAAAAAAAA^^BARCODE\r"
       "PID|||||SMITH^^^^^^L\r"
       "ORC|NW|AAAAABIAAAAAAAAAAAAAAAAAAA-1^HOMEAF||AAAAABIAAAAAAAAAAAAAAAAAAA^HOMEAF|||||20"
       "2612281030+1000||||||202612281030+1000||||||HOMEAF\r"
       "OBR|1|AAAAABIAAAAAAAAAAAAAAAAAAA-1^HOMEAF||10003008^Unspecified^SCT\r"
       "OBX|1|FT|11492-6^History and Physical Notes^LN||||||||F\r"
       "OBX|2|XAD|OBR28_XAD_LIST^Result copies to Addresses^L||||||||F\r"},
      {"New Zealand",
       {{"Patient Family names", {"SMITH"}}, {"Country", {"NZL"}}},
       "NONCE",
       "",
       "MSH|^~\\&|HALYARD^; QDPRN|HOMEAF|||<now>|NONCE|ORM^O01^ORM_O01|CTRL13|P|2.4^NZL&New "
       "Zealand&ISO3166_1^HISO 10008.2:2015&&L|||||AUS|UNICODE UTF-8|||||||||NONCE^^QD_NONCE"
       "~0QSGzYKfSH/Dli1jCy3MSZsj6yonPWSoGmMxOw==^^QD_DATA_ACCESS_KEY~AAAAABQAAAAAAAAAAAAAAA"
       "AAAA^^BARCODE\r"
       "PID|||||SMITH^^^^^^L\r"
       "ORC|NW|AAAAABQAAAAAAAAAAAAAAAAAAA-1^HOMEAF||AAAAABQAAAAAAAAAAAAAAAAAAA^HOMEAF|||||20"
       "2612281030+1000||||||202612281030+1000||||||HOMEAF\r"
       "OBR|1|AAAAABQAAAAAAAAAAAAAAAAAAA-1^HOMEAF||10003008^Unspecified^SCT\r"
       "OBX|1|FT|11492-6^History and Physical Notes^LN||||||||F\r"
       "OBX|2|XAD|OBR28_XAD_LIST^Result copies to Addresses^L||||||||F\r"},
      {"confidential visit",
       {{"Patient Family names", {"SMITH"}}, {"Confidential", {"CONFIDENTIAL"}}},
       "NONCE",
       "",
       "MSH|^~\\&|HALYARD^; QDPRN|HOMEAF|||<now>|NONCE|ORM^O01^ORM_O01|CTRL15|P|2.4^AUS&Aust"
       "ralia&ISO3166_1^HL7AU-OO-ORM-201701&&L|||||AUS|UNICODE UTF-8|||HL7AUSD-STD-OO-ADRM-2"
       "021.1||||||NONCE^^QD_NONCE~7F8ryTUgSPFR/EpkIGzm/gQaEWJbtLTS6PWyyA==^^QD_DATA_ACCESS_"
       "KEY~AAAAABYAAAAAAAAAAAAAAAAAAA^^BARCODE\r"
       "PID|||||SMITH^^^^^^L\r"
       "PV1||||||||||||||||V1\r"
       "ORC|NW|AAAAABYAAAAAAAAAAAAAAAAAAA-1^HOMEAF||AAAAABYAAAAAAAAAAAAAAAAAAA^HOMEAF|||||20"
       "2612281030+1000||||||202612281030+1000||||||HOMEAF\r"
       "OBR|1|AAAAABYAAAAAAAAAAAAAAAAAAA-1^HOMEAF||10003008^Unspecified^SCT\r"
       "OBX|1|FT|11492-6^History and Physical Notes^LN||||||||F\r"
       "OBX|2|XAD|OBR28_XAD_LIST^Result copies to Addresses^L||||||||F\r"},
  };
  for (const TCase& test : kCases) {
    SCOPED_TRACE(test.Name);
    Form(test.Form);
    // An empty PDF reaches the mapper as a stream of no bytes, not as a null pointer; the tests
    // further down pass null.
    TBytesStream pdf;
    if (!test.PDF.empty())
      pdf.WriteBuffer(test.PDF.data(), static_cast<std::int64_t>(test.PDF.size()));
    EXPECT_EQ(OrderMapLines(Build(test.Nonce, &pdf)), OrderMapLines(test.Expected));
  }
}

TEST_F(MapMetafileFormFieldToORMTest, KeyAndPlacerGroupFollowTheMessage) {
  Form({{"Patient Family names", {"SMITH"}}, {"Ordered Tests", {"FBC"}}});
  TOBXItemList items;
  // A nonce of 40 characters keeps the control ID out of the key: only the placer group, new
  // for every form without a barcode, changes it.
  std::vector<std::string> keys;
  std::vector<std::string> groups;
  // Two messages from the same unchanged form, so that what differs between them can only come
  // from the mapper.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(Own->FieldsAndModelToHL7(std::string(40, 'n'), nullptr, items));
    THL7ComboBase sent;
    sent.LoadFromString(Own->OrderMessage());
    // Segment 0 is MSH, 1 is PID and 2 is the first ORC. Supports gives an empty reference when
    // the segment is of another type, and the assertion below then ends the test before anything
    // is read through it.
    TRef<IMSH> msh = Supports<IMSH>(sent.HL7Decoder().GetSegment(0));
    TRef<IORC> orc = Supports<IORC>(sent.HL7Decoder().GetSegment(2));
    ASSERT_TRUE(msh && orc);
    // The three entries are the nonce, the access key and the barcode, in this order. The form has
    // no barcode, so the third must be the placer group number.
    ASSERT_EQ(msh->Security_Handling_Instructions_count(), 3);
    const std::string group = orc->getPlacer_Group_Number()->GetEntityIdentifier();
    EXPECT_EQ(msh->GetSecurity_Handling_Instructions(2)->GetIdentifier(), group);
    TRef<IORMAccess> access = CreateORMHandlerAccess(Own->OrderMessage());
    // The key is worked out anew from the finished message, as a receiver would have to do it. It
    // must come out the same although the message now contains the key.
    EXPECT_EQ(msh->GetSecurity_Handling_Instructions(1)->GetIdentifier(),
              MessageKeyHash(access->ORM()));
    keys.push_back(msh->GetSecurity_Handling_Instructions(1)->GetIdentifier());
    groups.push_back(group);
  }
  EXPECT_NE(groups[0], groups[1]);
  EXPECT_NE(keys[0], keys[1]);
}

// Follows what goes between the first order and the second: the form's own observations, the
// addresses of the copies and the consent, all behind the first OBR and numbered without a gap.
TEST_F(MapMetafileFormFieldToORMTest, FormObservationsConsentAndTermMapGoAfterTheFirstOrder) {
  // The first test is in lower case with a blank behind it: the blank goes, the case stays in the
  // message, and the term map must still find it under FBC. The first doctor has no address and
  // the second has one, which shows whether the two lists stay in step.
  Form({{"Patient Family names", {"SMITH"}},
        {"Ordered Tests", {"fbc ; UEC"}},
        {"Do not send reports to My Health Record (BP)", {"\xEF\x83\xBE"}},
        {"Order Copy Doctors", {"Dr B Jones", "Dr A Smith, 1 Main St Brisbane QLD 4000"}}});
  TOBXItemList items;
  items.Add(TOBXItem("ST", "CODE1^Fasting^L", "", "Yes", false));
  TOrderedTestsTermMap terms;
  // The mapper is given the address of this local map, so the map has to live through both calls
  // below. UEC is left out on purpose to give a test that has no term.
  terms["FBC"] = MakeRef<TDefaultCE>("26604007", "Full blood count", "SCT", "", "", "");
  Own->SetOrderedTestsTermMap(&terms);
  ASSERT_TRUE(Own->FieldsAndModelToHL7("NONCE", nullptr, items));
  const std::string text = OrderMapLines(Own->OrderMessage());
  EXPECT_NE(text.find("\nOBR|1|AAAAAAIAAAAAAAAAAAAAAAAAAA-1^HOMEAF||^fbc^^26604007^Full blood "
                      "count^SCT|"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\nOBR|2|AAAAAAIAAAAAAAAAAAAAAAAAAA-2^HOMEAF||^UEC|"), std::string::npos);
  EXPECT_NE(text.find("\nOBX|2|ST|CODE1^Fasting^L||Yes||||||F\n"), std::string::npos) << text;
  // The copy-to addresses stand at the index of their doctor in OBR-28.
  EXPECT_NE(text.find("|^Jones^B^^^Dr~^Smith^A^^^Dr\n"), std::string::npos) << text;
  // The first repeat is empty and holds the place of Dr Jones. Without it the address of Dr Smith
  // would be read as belonging to the first doctor.
  EXPECT_NE(text.find("\nOBX|4|XAD|OBR28_XAD_LIST^Result copies to Addresses^L||~1 Main St "
                      "Brisbane^^^QLD^4000||||||F\n"),
            std::string::npos)
      << text;
  // The consent group follows the form's observations, numbered on from them.
  const std::size_t consent = text.find("\nOBX|5|");
  const std::size_t second = text.find("\nORC|NW|AAAAAAIAAAAAAAAAAAAAAAAAAA-2");
  // Asserted before the comparison, because a text that is not found has the largest possible
  // position.
  ASSERT_NE(consent, std::string::npos) << text;
  EXPECT_LT(consent, second);
  EXPECT_NE(text.find(kConsentWithdrawnCode), std::string::npos) << text;

  items.Clear();
  items.Add(TOBXItem("XX", "CODE1^Odd^L", "", "Yes", false));
  // The message of the first call is cleared, so that the empty text at the end shows that the
  // failing call stored nothing.
  Own->SetOrderMessage("");
  ExpectRaises<EQDException>([&] { Own->FieldsAndModelToHL7("NONCE", nullptr, items); },
                             "Unhandled OBX-3 Datatype: XX");
  EXPECT_EQ(Own->OrderMessage(), "");
}

// ---------------------------------------------------------------------------------------------
// Reading fields

TEST_F(MapMetafileFormFieldToORMTest, FieldsAreReadAsRecognised) {
  struct TCase {
    std::vector<std::string> Texts;
    bool Found;
    std::string Value;
  };
  // A single text is kept to the byte, blanks and accents included, and counts as found even when
  // it is all blanks. Several texts are joined with CR LF: empty ones are left out, the accented
  // letter is dropped, and blanks alone do not count as found.
  const TCase kCases[] = {
      {{"   "}, true, "   "},
      {{"  ", " "}, false, ""},
      {{"Caf\xC3\xA9 ", "", "x"}, true, "Caf \r\nx"},
      {{"Caf\xC3\xA9"}, true, "Caf\xC3\xA9"},
      {{}, false, ""},
  };
  for (const TCase& test : kCases) {
    SCOPED_TRACE(test.Value);
    Field("Notes", test.Texts);
    // The old content shows that a field that is not found still empties the variable.
    std::string value = "stale";
    EXPECT_EQ(Own->TryGetField("Notes", value, true), test.Found);
    EXPECT_EQ(value, test.Value);
  }
  std::string value;
  // Field names are compared with their case, so notes is not Notes.
  EXPECT_FALSE(Own->TryGetField("notes", value, true));
  // A mapper without a dictionary must raise, not report the field as missing.
  Own->SetFieldsDict(nullptr);
  try {
    Own->TryGetField("Notes", value, true);
    ADD_FAILURE() << "no assertion";
  } catch (const EAssertionFailed& e) {
    // Only the start is compared, as the message can go on behind the constant.
    EXPECT_TRUE(e.Message().starts_with(kFieldsDictNotAssigned)) << e.Message();
  }
}

TEST_F(MapMetafileFormFieldToORMTest, YesNoAndDateReaders) {
  // Here 1 is yes, 0 is no and -1 is no answer that can be read. A dash counts as no; a cross,
  // blanks and a missing text are no answer.
  const std::pair<std::vector<std::string>, int> kYesNo[] = {
      {{"No"}, 0}, {{"N"}, 0}, {{" - "}, 0}, {{"Yes"}, 1}, {{"x"}, -1}, {{"  "}, -1}, {{}, -1}};
  for (const auto& [texts, expected] : kYesNo) {
    SCOPED_TRACE(texts.empty() ? "<missing>" : texts.front());
    Field("Hormone Therapy YN-", texts);
    bool value = true;
    EXPECT_EQ(Own->TryGetYesNoField("Hormone Therapy YN-", value), expected >= 0);
    // For -1 this expects true, the value set above: an unreadable answer leaves the variable
    // alone, unlike TryGetField, which empties it.
    EXPECT_EQ(value, expected != 0);
    // The box counts as ticked only on a clear yes, so an unreadable answer gives the same as no.
    EXPECT_EQ(Own->cbHormTherapyChecked(), expected == 1);
  }

  // Day, short month name and year, in this order. The month's case and a second blank do not
  // matter; a full month name, the month in front, a day the month lacks, and the text with a
  // leading blank and a tab are refused.
  const std::pair<const char*, const char*> kNamedMonth[] = {
      {"3 Jan 2021", "20210103"}, {" 3   jan\t2021", ""}, {"3  jan 2021", "20210103"},
      {"3 January 2021", ""},     {"31 Feb 2021", ""},    {"Jan 3 2021", ""}};
  for (const auto& [text, expected] : kNamedMonth) {
    SCOPED_TRACE(text);
    TDateTime date = 0;
    const bool parsed = TMetafileOrderFormORMMapper::TryParseDayMonthNameYear(text, date);
    EXPECT_EQ(parsed ? DateTimeToHL7TS(date, 2, false) : std::string(), expected);
  }
}

// ---------------------------------------------------------------------------------------------
// The patient

TEST_F(MapMetafileFormFieldToORMTest, PatientIdentification) {
  struct TCase {
    const char* Name;
    // Where several fields can give the same value, the first one present decides even if its text
    // is no good. A sex of X in the BP field leaves the sex empty although the MD field says M,
    // and 31/02/1970 leaves the date of birth empty although the month-name field holds a proper
    // date.
    TOrderMapFields Form;
    // The default country decides how numbers are split: 07 3123 4567 becomes area 07 and number
    // 31234567 for AUS, and stays whole for NZL. Australian numbers in 04 are marked as mobile
    // phones, whichever of the patient's phone fields they came from.
    std::string Country;
    std::string PID;
  };
  // The ninth digit of a Medicare number checks the first eight, weighted 1, 3, 7, 9, 1, 3, 7, 9.
  // For 21234567 the sum is 2 + 3 + 14 + 27 + 4 + 15 + 42 + 63 = 170, whose last digit is 0. So
  // 2123456701 is accepted, and 2123456711, with 1 in ninth place, leaves the identifier empty. An
  // alias in quotes becomes a second name of type A with the same surname.
  const TCase kCases[] = {
      {"a rejected BP sex decides",
       {{"Patient Sex (BP)", {"X"}}, {"Patient Sex (MD)", {"M"}}},
       "AUS",
       "PID|||||^^^^^^L"},
      {"Genie intersex", {{"Patient Sex (Genie)", {" I "}}}, "AUS", "PID|||||^^^^^^L|||A"},
      {"lower-case sex", {{"Patient Sex (Genie)", {"f"}}}, "AUS", "PID|||||^^^^^^L"},
      {"surname first",
       {{"Patient - Surname, Given names", {"SMITH, John Paul"}}},
       "AUS",
       "PID|||||SMITH^John^Paul^^^^L"},
      {"separate fields",
       {{"Patient Family names", {"Van Dyke"}}, {"Patient Given names", {" Mary  Ann "}}},
       "AUS",
       "PID|||||Van Dyke^Mary^Ann^^^^L"},
      {"whole name with alias",
       {{"Patient Names - First \"Alias\" Last", {"Robert \"Bob\" JONES"}}},
       "AUS",
       "PID|||||JONES^Robert^^^^^L~JONES^Bob^^^^^A"},
      {"Medicare with blanks, DVA as N 123456, reference",
       {{"Patient Family names", {"SMITH"}},
        {"Patient Medicare No", {" 2123 45670 1 "}},
        {"Patient DVA No", {"N123456"}},
        {"Patient Reference", {" MRN-7 "}}},
       "AUS",
       "PID|||2123456701^^^AUSHIC^MC~N "
       "123456^^^AUSDVA^DV~MRN-7^^^HOMEAA&1.2.36.1&ISO^MR^HOMEAF||SMITH^^^^^^L"},
      {"invalid Medicare",
       {{"Patient Family names", {"SMITH"}}, {"Patient Medicare No", {"2123456711"}}},
       "AUS",
       "PID|||||SMITH^^^^^^L"},
      {"07 and 04 numbers",
       {{"Patient Phone (Home)", {"07 3123 4567"}},
        {"Patient Phone (hm or mobile)", {"0412 345 678"}},
        {"Patient phone (Work)", {"0423 456 789"}}},
       "AUS",
       "PID|||||^^^^^^L||||||||(07)31234567^PRN^PH^^^07^31234567^^07 3123 "
       "4567~0412345678^PRN^CP^^^^0412345678^^0412 345 678|0423456789^WPN^CP^^^^0423456789^^0423 "
       "456 789"},
      {"another country splits nothing",
       {{"Patient Phone (Home)", {"07 3123 4567"}}},
       "NZL",
       "PID|||||^^^^^^L||||||||0731234567^PRN^PH^^^^0731234567^^07 3123 4567"},
      {"an address that gives nothing adds no repeat",
       {{"Patient Address (Comma Separated)", {" , "}}},
       "AUS",
       "PID|||||^^^^^^L"},
      {"address on lines",
       {{"Patient Address", {"12 Smith St", "Brisbane QLD 4000"}}},
       "AUS",
       "PID|||||^^^^^^L||||||12 Smith St^^Brisbane^QLD^4000^^C"},
      {"date of birth, any separator, day first",
       {{"Patient Date of Birth - dd/mm/yyyy", {"3.4.1970"}},
        {"Patient Date of Birth - dd mmm yyyy", {"5 May 1980"}}},
       "AUS",
       "PID|||||^^^^^^L||19700403"},
      {"impossible date of birth",
       {{"Patient Date of Birth - dd/mm/yyyy", {"31/02/1970"}},
        {"Patient Date of Birth - dd mmm yyyy", {"5 May 1980"}}},
       "AUS",
       "PID|||||^^^^^^L"},
      {"date of birth with a month name",
       {{"Patient Date of Birth - dd mmm yyyy", {"5 May 1980"}}},
       "AUS",
       "PID|||||^^^^^^L||19800505"},
  };
  for (const TCase& test : kCases) {
    SCOPED_TRACE(test.Name);
    Form(test.Form);
    Own->SetDefaultCountryHL7Code(test.Country);
    // The same mapper is filled again for each form, so a PID segment without a value also shows
    // that the value of the case before was removed.
    Own->UpdateModel();
    EXPECT_EQ(ModelSegment("PID"), test.PID);
  }
}

// The form's layout is day first whatever the user's locale says: read month first, 03/04/1970
// would give 19700304.
TEST_F(MapMetafileFormFieldToORMTest, DateOfBirthIsDayFirstUnderAMonthFirstLocale) {
  // LC_ALL overrides LC_TIME in the C library, so both are set; a value of LC_ALL from outside
  // would otherwise decide.
  ScopedEnv time("LC_TIME", "en_US.UTF-8");
  ScopedEnv all("LC_ALL", "en_US.UTF-8");
  // The date of birth is read straight from the field, without UpdateModel. Slashes, hyphens,
  // blanks, single digits and blanks around the date must all give the same day.
  for (const char* text : {"03/04/1970", "03-04-1970", "03 04 1970", " 3/4/1970 "}) {
    SCOPED_TRACE(text);
    Field("Patient Date of Birth - dd/mm/yyyy", {text});
    EXPECT_EQ(Own->GetHL7PatientDateOfBirth(), "19700403");
  }
}

// ---------------------------------------------------------------------------------------------
// Providers

TEST_F(MapMetafileFormFieldToORMTest, OrderingProvider) {
  struct TCase {
    const char* Name;
    TOrderMapFields Form;
    // What the callback below puts in place of the number; empty means that it leaves the number
    // as it is.
    std::string Patched;
    bool PermitDefault;
    std::string ORC;
  };
  // A number printed as asterisks is first offered to the callback, and only if it stays unusable
  // does the NZMC number take its place, with NZMC as its authority. The number 0000000Y is
  // dropped unless it is permitted. The provider's address is expected twice, on both sides of the
  // phone numbers, and the second phone stays PH although it begins with 04, unlike a patient's.
  const TCase kCases[] = {
      {"asterisks patched to a valid number",
       {{"Ordering Provider Number", {"*******"}},
        {"Ordering Provider Number - NZMC No", {"12345"}}},
       "2426621B",
       false,
       "ORC||||||||||||2426621B^^^^^^^^AUSHICPR^^^^UPIN"},
      {"asterisks without a replacement: the NZMC number",
       {{"Ordering Provider Number", {"*******"}},
        {"Ordering Provider Number - NZMC No", {"12345"}}},
       "",
       false,
       "ORC||||||||||||12345^^^^^^^^NZMC^^^^UPIN"},
      {"default number refused", {{"Ordering Provider Number", {"0000000Y"}}}, "", false, "ORC|"},
      {"default number permitted",
       {{"Ordering Provider Number", {"0000000Y"}}},
       "",
       true,
       "ORC||||||||||||0000000Y^^^^^^^^AUSHICPR^^^^UPIN"},
      {"name, address on three lines, phones",
       {{"Ordering Provider Name - Title Given Family", {"Dr Jane Mary Citizen"}},
        {"Ordering Provider Address", {"1 Main St", "Brisbane", "QLD 4000"}},
        {"Ordering Provider Phone", {"07 3123 4567"}},
        {"Ordering Provider Phone 2", {"0412 345 678"}},
        {"Ordering Provider Fax", {" 07 3123 4568 "}}},
       "",
       false,
       "ORC||||||||||||^Citizen^Jane^Mary^^Dr||||||||||1 Main "
       "St^^Brisbane^QLD^4000|(07)31234567^WPN^PH^^^07^31234567^^07 3123 "
       "4567~0412345678^WPN^PH^^^^0412345678^^0412 345 678~(07)31234568^WPN^FX^^^07^31234568^^07 "
       "3123 4568|1 Main St^^Brisbane^QLD^4000"},
  };
  for (const TCase& test : kCases) {
    SCOPED_TRACE(test.Name);
    Form(test.Form);
    // Set anew for each case, because the mapper keeps the permission from the case before.
    Own->SetPermitDefaultProviderNo(test.PermitDefault);
    // The callback refers to this round's `test`, so it has to be replaced before the next
    // UpdateModel, which the loop does.
    Own->SetPatchOrderingProviderNo([&](std::string& number) {
      if (!test.Patched.empty()) number = test.Patched;
    });
    Own->UpdateModel();
    EXPECT_EQ(ModelSegment("ORC"), test.ORC);
  }
}

// The doctors and their addresses come back as two lists that belong together by index. A doctor
// without an address therefore needs an empty entry in the second.
TEST_F(MapMetafileFormFieldToORMTest, CopyToDoctorsInEachLayout) {
  struct TCase {
    const char* Name;
    TOrderMapFields Form;
    // Number, family name, given name, title and the number's authority, then behind the @ street,
    // city, state and postcode. Doctors are separated by a bar.
    std::string Doctors;
  };
  // A line without a new doctor continues the address before it, as does the line behind a
  // trailing comma. Jones,B without a blank behind its comma adds no doctor. The MD Path field
  // drops the phone and fax groups before the address is read; the free-text field keeps them, so
  // 4321 is taken as the postcode. Free text wins over the Genie list, while a numbered MD doctor
  // is added in either case.
  const TCase kCases[] = {
      {"an address continued on the next line",
       {{"Order Copy Doctors", {"Dr A Smith, 1 Main St", "Brisbane QLD 4000"}}},
       "^Smith^A^Dr^ @ 1 Main St Brisbane^^QLD^4000"},
      {"a bare name, and a comma without a blank",
       {{"Order Copy Doctors", {"Dr B Jones", "Jones,B", "Dr C Brown, 3 Low St, Perth WA 6000"}}},
       "^Jones^B^Dr^ @ ^^^ | ^Brown^C^Dr^ @ 3 Low St^Perth^WA^6000"},
      {"a line ending in a comma continues",
       {{"Order Copy Doctors", {"Dr A Smith,", "1 Main St Brisbane QLD 4000"}}},
       "^Smith^A^Dr^ @ 1 Main St Brisbane^^QLD^4000"},
      {"MD Path drops the phone groups",
       {{"Order Copy Doctor (MD Path)",
         {"Dr A Smith, 1 Main St Brisbane QLD 4000, Ph 07 1234 5678, Fx 07 8765 4321"}}},
       "^Smith^A^Dr^ @ 1 Main St Brisbane^^QLD^4000"},
      {"the free-text list keeps them",
       {{"Order Copy Doctors",
         {"Dr A Smith, 1 Main St Brisbane QLD 4000, Ph 07 1234 5678, Fx 07 8765 4321"}}},
       "^Smith^A^Dr^ @ 1 Main St Brisbane QLD 4000^Fx 07 8765^^4321"},
      {"free text wins over Genie; numbered doctors always",
       {{"Order Copy Doctors", {"Dr B Jones"}},
        {"Order Copy Doctors (Genie)", {"Dr C Brown, 2426621B, 5 High St Sydney NSW 2000"}},
        {"Order Copy Doctor (MD) #2", {"Dr D Green", "7 Low St", "Perth WA 6000"}}},
       "^Jones^B^Dr^ @ ^^^ | ^Green^D^Dr^ @ 7 Low St^Perth^WA^6000"},
      {"Genie with and without a provider number",
       {{"Order Copy Doctors (Genie)",
         {"Dr C Brown, 2426621B, 5 High St Sydney NSW 2000",
          "Dr D Green, 7 Low St Perth WA 6000"}}},
       "2426621B^Brown^C^Dr^AUSHICPR @ 5 High St Sydney^^NSW^2000 | ^Green^D^Dr^ @ 7 Low St "
       "Perth^^WA^6000"},
  };
  for (const TCase& test : kCases) {
    SCOPED_TRACE(test.Name);
    Form(test.Form);
    TRef<IHL7XADList> addresses;
    TRef<IHL7XCNList> doctors = Own->CopiesToField(addresses);
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(doctors->GetCount(), addresses->GetCount());
    std::string summary;
    for (std::int32_t index = 0; index < doctors->GetCount(); ++index) {
      TRef<IHL7XCN> xcn = doctors->GetItem(index);
      TRef<IHL7XAD> xad = addresses->GetItem(index);
      summary += (index ? " | " : "") + xcn->GetIDNumber() + "^" + xcn->GetFamilyName() + "^" +
                 xcn->GetGivenName() + "^" + xcn->GetPrefix() + "^" +
                 xcn->GetAssigningAuthority()->GetNameSpaceID() + " @ " + xad->GetStreetAddress() +
                 "^" + xad->GetCity() + "^" + xad->GetState() + "^" + xad->GetPostCode();
    }
    EXPECT_EQ(summary, test.Doctors);
  }
}

// ---------------------------------------------------------------------------------------------
// Requests

TEST_F(MapMetafileFormFieldToORMTest, RequestsFromTheTestsAndTheBarcode) {
  struct TCase {
    const char* Name;
    TOrderMapFields Form;
    // The group's number and whether the order already exists, then for each request its number,
    // namespace, code, description, coding scheme and date.
    std::string Requests;
  };
  // A blank entry uses up its number: in FBC; UEC;; LFT the third is blank, so LFT is 1-4. A comma
  // list goes on over the line end, which counts as a blank, giving Vitamin D. The Best Practice
  // list splits FBC, UEC but keeps Chlamydia PCR, Urine as one test. A request date field that is
  // present but unreadable gives the present time, and the month-name field is read only when the
  // other is absent.
  const TCase kCases[] = {
      {"barcode with namespace",
       {{"MD Barcode Text", {"ABC-12345"}}, {"Ordered Tests", {"FBC; UEC"}}},
       "12345 existing: 12345-1^ABC^^FBC^^202612281030+1000 12345-2^ABC^^UEC^^202612281030+1000"},
      {"barcode without namespace",
       {{"BP Barcode Text", {"12345"}}, {"Ordered Tests", {"FBC; UEC"}}},
       " new: -1^12345^^FBC^^202612281030+1000 -2^12345^^UEC^^202612281030+1000"},
      {"blank entries keep their numbers",
       {{"MD Barcode Text", {"A-1"}}, {"Ordered Tests", {"FBC; UEC;; LFT"}}},
       "1 existing: 1-1^A^^FBC^^202612281030+1000 1-2^A^^UEC^^202612281030+1000 "
       "1-4^A^^LFT^^202612281030+1000"},
      {"comma list wrapped onto a second line",
       {{"MD Barcode Text", {"A-1"}},
        {"Ordered Tests (Comma separated)", {"FBC, Vitamin", "D, LFT"}}},
       "1 existing: 1-1^A^^FBC^^202612281030+1000 1-2^A^^Vitamin D^^202612281030+1000 "
       "1-3^A^^LFT^^202612281030+1000"},
      {"one test per line",
       {{"MD Barcode Text", {"A-1"}},
        {"Ordered Tests (Newline separated)", {"FBC", "UEC"}},
        {"Ordered Tests", {"LFT"}}},
       "1 existing: 1-1^A^^FBC^^202612281030+1000 1-2^A^^UEC^^202612281030+1000"},
      {"Best Practice list",
       {{"MD Barcode Text", {"A-1"}},
        {"Ordered Tests (Comma separated) - (Best Practice)", {"FBC, UEC; Chlamydia PCR, Urine"}}},
       "1 existing: 1-1^A^^FBC^^202612281030+1000 1-2^A^^UEC^^202612281030+1000 1-3^A^^Chlamydia "
       "PCR, Urine^^202612281030+1000"},
      {"no tests",
       {{"MD Barcode Text", {"A-1"}}},
       "1 existing: 1-1^A^10003008^Unspecified^SCT^202612281030+1000"},
      {"request date on the second line",
       {{"MD Barcode Text", {"A-1"}},
        {"Ordered Tests", {"FBC"}},
        {"Order Request Date", {"Requested:", "05/01/2027"}}},
       "1 existing: 1-1^A^^FBC^^20270105+1000"},
      {"no date at all: now, the named-month field not read",
       {{"MD Barcode Text", {"A-1"}},
        {"Ordered Tests", {"FBC"}},
        {"Order Request Date", {"soon"}},
        {"Order Request Date - dd mmm yyyy", {"3 Jan 2021"}}},
       "1 existing: 1-1^A^^FBC^^202612281030+1000"},
      {"named-month date",
       {{"MD Barcode Text", {"A-1"}},
        {"Ordered Tests", {"FBC"}},
        {"Order Request Date - dd mmm yyyy", {"3 jan  2021"}}},
       "1 existing: 1-1^A^^FBC^^20210103+1000"},
  };
  for (const TCase& test : kCases) {
    SCOPED_TRACE(test.Name);
    Form(test.Form);
    // The requests are built here, so the list is looked at only afterwards.
    Own->UpdateModel();
    TRequestList& list = Own->Selected();
    // A barcode with a namespace names an order that exists and gives its number; one without
    // leaves the number empty at this stage, and the order is new.
    std::string summary = list.PlacerOrderID() + (list.ExistingOrder() ? " existing:" : " new:");
    for (std::int32_t index = 0; index < list.Count(); ++index) {
      TRef<TRequestItem> item = list.Item(index);
      summary += " " + item->PlacerOrderID() + "^" + item->PlacerOrderHD()->GetNameSpaceID() + "^" +
                 item->Code() + "^" + item->Description() + "^" + item->CodingScheme() + "^" +
                 item->RequestDate();
    }
    EXPECT_EQ(summary, test.Requests);
  }
}

TEST_F(MapMetafileFormFieldToORMTest, UrgentCallBackNumbers) {
  // One field holds both numbers, the phone before the slash and the fax behind it. The two
  // answers decide which of them is used.
  const TOrderMapFields urgent = {{"Patient Family names", {"SMITH"}},
                                  {"Ordering Provider Number", {"2426621B"}},
                                  {"Urgent", {"Y"}},
                                  {"Urgent Phone YN-", {"Y"}},
                                  {"Urgent Fax YN-", {"N"}},
                                  {"Urgent Phone/Fax no", {"07 3123 4567 / 07 3123 4568"}}};
  Form(urgent);
  Own->UpdateModel();
  // The form's update does not fill OBR-16 here, so the provider is set by hand to show that
  // saving the call back numbers leaves it in place.
  Own->HL7Model().OBR()->GetOrdering_Provider(0)->SetIDNumber("2426621B");
  Own->HL7Model().Save();
  // Only the phone is asked for; the provider of OBR-16 stays.
  EXPECT_EQ(ModelSegment("OBR"),
            "OBR||||||||||||||||2426621B|(07)31234567^WPN^PH^^^07^31234567^^07 3123 4567");
  // Changed without another UpdateModel: Save alone must read the urgent fields again and add the
  // fax as a second repeat.
  Field("Urgent Fax YN-", {"Yes"});
  Own->HL7Model().Save();
  EXPECT_EQ(ModelSegment("OBR"),
            "OBR||||||||||||||||2426621B|(07)31234567^WPN^PH^^^07^31234567^^07 3123 4567~"
            "(07)31234568^WPN^FX^^^07^31234568^^07 3123 4568");
  // When the request is no longer urgent, both numbers go, and the provider of OBR-16 with them.
  Field("Urgent", {"N"});
  Own->HL7Model().Save();
  EXPECT_EQ(ModelSegment("OBR"), "OBR|");
}

// ---------------------------------------------------------------------------------------------
// Consent and the entry point

TEST_F(MapMetafileFormFieldToORMTest, HealthRecordConsentFromTheTickBoxes) {
  using enum TPEHRConsentIndicationStatus;
  struct TCase {
    TOrderMapFields Form;
    TPEHRConsentIndicationStatus Expected;
  };
  // Each program prints its boxes with characters of its own, so each field has its own set of
  // ticked and empty ones. A question mark in the BP field gives unstated although the MD field is
  // crossed. In the Genie field the box may be followed by words. In the field without a program's
  // name a small x between blanks counts and a capital X does not.
  const TCase kCases[] = {
      {{{"Do not send reports to My Health Record (BP)", {"\xEF\x83\xBE"}}}, withdrawn},
      {{{"Do not send reports to My Health Record (BP)", {"\xEF\x81\xAF"}}}, notWithdrawn},
      {{{"Do not send reports to My Health Record (BP)", {"?"}},
        {"Do not send reports to My Health Record (MD)", {"x"}}},
       unstated},
      {{{"Do not send reports to My Health Record (BP)", {"xx"}},
        {"Do not send reports to My Health Record (MD)", {"x"}}},
       withdrawn},
      {{{"Do not send reports to My Health Record (MD)", {"\xE2\x96\xA1"}}}, notWithdrawn},
      {{{"MyHealthRecord Consent Withdrawal (MD)", {"\xEF\x81\xB8"}}}, withdrawn},
      {{{"Do not send reports to My Health Record (Genie)", {"\xE4\xBE\x8B yes"}}}, withdrawn},
      {{{"Do not send reports to My Health Record (Genie)", {"\xE4\xBE\x8A"}}}, notWithdrawn},
      {{{"MyHealthRecord Consent Withdrawal", {" x "}}}, withdrawn},
      {{{"MyHealthRecord Consent Withdrawal", {"X"}}}, unstated},
      {{}, unstated},
  };
  for (const TCase& test : kCases) {
    SCOPED_TRACE(test.Form.empty() ? "<none>" : test.Form.back().first);
    Form(test.Form);
    // The consent is read from the fields at each call, so no UpdateModel is needed before it.
    EXPECT_EQ(Own->PCEHRWithdrawConsent(), test.Expected);
  }
}

TEST_F(MapMetafileFormFieldToORMTest, EntryPointRefusesAnOrderThatNamesNobody) {
  // Collects what is logged during the test, since a refusal has to be reported there and not only
  // returned.
  TRef<TLinesLog> log = MakeRef<TLinesLog>();
  RunningTestFramework().FLog = log;
  TOBXItemList items;
  TCapturedOrderInput input;
  // The input holds the address of the fixture's dictionary, so it is filled once and each Form()
  // below reaches it. The fixture's mapper, with its fixed clock and GUIDs, is not used here,
  // which is why no whole message is compared.
  input.Fields = &Fields;
  input.OBXItems = &items;
  input.Nonce = "NONCE";
  input.DefaultCountryHL7Code = "AUS";
  // A surname, a reference or a valid Medicare number is enough to name the patient. A given name,
  // a date of birth or both together are not, whatever tests are ordered.
  const std::pair<TOrderMapFields, bool> kForms[] = {
      {{{"Ordered Tests", {"FBC"}}, {"Patient Given names", {"John"}}}, false},
      {{{"Patient Family names", {"SMITH"}}}, true},
      {{{"Patient Date of Birth - dd/mm/yyyy", {"03/04/1970"}}}, false},
      {{{"Patient Given names", {"John"}}, {"Patient Date of Birth - dd/mm/yyyy", {"03/04/1970"}}},
       false},
      {{{"Patient Date of Birth - dd/mm/yyyy", {"03/04/1970"}}, {"Patient Family names", {"SMITH"}}},
       true},
      {{{"Patient Reference", {"MRN-7"}}}, true},
      {{{"Patient Medicare No", {"2123456701"}}}, true},
      {{{"Patient Date of Birth - dd/mm/yyyy", {"03/04/1970"}}, {"Patient Medicare No", {"2123456701"}}},
       true},
      // A number that fails its check digit is not written, so it identifies nobody.
      {{{"Patient Medicare No", {"2123456711"}}}, false},
  };
  for (const auto& [form, sent] : kForms) {
    SCOPED_TRACE(form.back().first);
    Form(form);
    // Emptied for each form, so that the count below is that of this form alone.
    log->Clear();
    // A new result for each form: an empty message then means that this call wrote none, not that
    // an old one was cleared.
    TCapturedOrder order;
    EXPECT_EQ(MapMetafileFormFieldToORM(input, order), sent);
    // A refusal is logged exactly once, and an accepted order must not log it at all.
    EXPECT_EQ(log->LinesWith(kNoPatientIdentity).size(), sent ? 0u : 1u);
    EXPECT_EQ(order.OrderMessage.empty(), !sent);
  }
  // A barcode without a namespace makes the entry point ask for a new group number, and the caller
  // gets that number back beside the barcode.
  Form({{"Patient Family names", {"SMITH"}}, {"MD Barcode Text", {"12345"}}});
  TCapturedOrder order;
  ASSERT_TRUE(MapMetafileFormFieldToORM(input, order));
  EXPECT_EQ(order.Barcode, "12345");
  // Finding ORDER at position 0 means that the number begins with it. The digits behind it are not
  // compared, as they depend on how many numbers were handed out before.
  EXPECT_EQ(order.PlacerGroupNumber.rfind("ORDER", 0), 0u) << order.PlacerGroupNumber;
  // The number returned must be the one in the message, with the barcode as its namespace. The
  // bars on both sides make sure that it fills a whole field.
  EXPECT_NE(order.OrderMessage.find("|" + order.PlacerGroupNumber + "^12345|"), std::string::npos);
}

}  // namespace halyard
