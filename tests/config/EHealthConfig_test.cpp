// The national e-health services' settings: certificate common names, the record viewer's lists
// and document range.
#include "config/EHealthConfig.h"

#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "core/StringList.h"

namespace halyard {
namespace {

// Copying into a vector lets one EXPECT_EQ compare the count, the order and the text of all items.
std::vector<std::string> Items(const TStringList& list) {
  return std::vector<std::string>(list.begin(), list.end());
}

using EHealthConfigTest = ConfigTest;

TEST_F(EHealthConfigTest, HIClientCertificateReadsTheCommonNameOfASubject) {
  struct Case {
    const char* stored;
    const char* read;
  };
  // The common name runs from "CN=" to the next comma or to the end of the text, wherever it
  // stands in the subject. Text without "CN=" is returned whole, so a plain certificate name works
  // as well.
  const Case cases[] = {
      {"CN=general.1234567890.id.electronichealth.net.au,O=Practice,C=AU",
       "general.1234567890.id.electronichealth.net.au"},
      {"O=Practice,CN=Last Part", "Last Part"},
      {"Plain Certificate Name", "Plain Certificate Name"},
      {"", ""},
  };
  TRef<IHIServiceConfig> hi = Config()->HIService();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    hi->SetHIClientCertificate(c.stored);
    // The setter keeps the full subject. The common name is taken out only on reading, so the two
    // expectations differ for the first two cases.
    EXPECT_EQ(FStore->Global()->ReadString("HISVC", "HI_ClientCert", ""), c.stored);
    EXPECT_EQ(hi->GetHIClientCertificate(), c.read);
  }
}

TEST_F(EHealthConfigTest, EmptyDefaultFiltersReadTheFifteenDefaultCodesInOrder) {
  const std::vector<std::string> defaults = {"60591-5",   "57133-1",   "51852-2",   "18842-5",
                                             "34133-9",   "56445-0",   "100.16671", "100.16659",
                                             "100.17042", "100.16789", "100.16685", "100.16696",
                                             "100.16764", "100.16765", "100.16975"};
  TRef<IMyHealthRecordConfig> mhr = Config()->MyHealthRecordConfig();
  TStringList list;
  // The same list is passed to each read below, so an item left from before would show up as a
  // mismatch.
  list.Add("stale");
  mhr->GetDefaultFilters(list);
  EXPECT_EQ(Items(list), defaults) << "nothing stored";
  // An empty list does create the key, yet the next read gives the fifteen defaults again. Storing
  // an empty list is therefore no way to ask for no filters.
  mhr->SetDefaultFilters(TStringList());
  EXPECT_TRUE(FStore->Global()->ValueExists("MY_HEALTH_RECORD", "DEFAULT_FILTERS"));
  mhr->GetDefaultFilters(list);
  EXPECT_EQ(Items(list), defaults) << "stored empty";
  TStringList chosen;
  chosen.Add("60591-5");
  chosen.Add("100.16671");
  mhr->SetDefaultFilters(chosen);
  // Neither code holds a blank, a comma or a quote, so the stored text is the two codes joined by
  // a comma, without quotes.
  EXPECT_EQ(FStore->Global()->ReadString("MY_HEALTH_RECORD", "DEFAULT_FILTERS", ""),
            "60591-5,100.16671");
  mhr->GetDefaultFilters(list);
  EXPECT_EQ(Items(list), Items(chosen));
}

TEST_F(EHealthConfigTest, DisplayedViewsRoundTripAndSplitHandWrittenTextAtBlanks) {
  TRef<IMyHealthRecordConfig> mhr = Config()->MyHealthRecordConfig();
  TStringList views;
  // With no key stored, the two default views are read. The end of this test shows that an empty
  // stored value is treated differently.
  mhr->GetDisplayedViews(views);
  EXPECT_EQ(Items(views), (std::vector<std::string>{"Pathology Report", "Diagnostic Imaging"}));

  TStringList written;
  written.Add("Pathology Report");
  written.Add("Diagnostic Imaging");
  written.Add("Say \"hi\", then go");
  mhr->SetDisplayedViews(written);
  // Items with blanks are wrapped in quotes, and a quote inside an item is doubled: Say "hi" is
  // stored as Say ""hi"". Without this the third item would break at its blanks and its comma.
  EXPECT_EQ(FStore->Global()->ReadString("MY_HEALTH_RECORD", "DISPLAYED_VIEWS", ""),
            "\"Pathology Report\",\"Diagnostic Imaging\",\"Say \"\"hi\"\", then go\"");
  mhr->GetDisplayedViews(views);
  EXPECT_EQ(Items(views), Items(written));

  // Without quotes a blank separates just as a comma does, so two view names fall apart into four
  // items. Text entered by hand needs the quotes that the setter writes.
  FStore->Global()->Set("MY_HEALTH_RECORD", "DISPLAYED_VIEWS",
                        "Pathology Report, Diagnostic Imaging");
  mhr->GetDisplayedViews(views);
  EXPECT_EQ(Items(views),
            (std::vector<std::string>{"Pathology", "Report", "Diagnostic", "Imaging"}));

  // DEFAULT_FILTERS falls back to its defaults when stored empty, but this setting does not: here
  // an empty value means that no view is displayed.
  FStore->Global()->Set("MY_HEALTH_RECORD", "DISPLAYED_VIEWS", "");
  mhr->GetDisplayedViews(views);
  EXPECT_EQ(views.Count(), 0) << "a key present but empty has no default";
}

TEST_F(EHealthConfigTest, DocumentRangeTakesTheLowEightBitsOfTheStoredNumber) {
  struct Case {
    const char* stored;
    TDocumentsFrom read;
  };
  // 258 is 256 + 2, so its low eight bits are 2 and it reads like "2". The low eight bits of -1
  // are 255, which like 4 lies beyond dfCustomRange (3) and reads as dfLast3Months. Text that is
  // no number gives the same result.
  const Case cases[] = {
      {"2", TDocumentsFrom::dfLast12Months},   {"3", TDocumentsFrom::dfCustomRange},
      {"258", TDocumentsFrom::dfLast12Months}, {"4", TDocumentsFrom::dfLast3Months},
      {"-1", TDocumentsFrom::dfLast3Months},   {"soon", TDocumentsFrom::dfLast3Months},
  };
  TRef<IMyHealthRecordConfig> mhr = Config()->MyHealthRecordConfig();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    FStore->Global()->Set("MY_HEALTH_RECORD", "MHR_DOCUMENT_RANGE", c.stored);
    EXPECT_EQ(mhr->GetMHRDocumentRange(), c.read);
  }
}

}  // namespace
}  // namespace halyard
