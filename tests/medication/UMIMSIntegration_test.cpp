// The integration service's logo and edition text, the image groups of page image names and the
// pages' image references.
#include "medication/UMIMSIntegration.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "MedicationTestSupport.h"
#include "ebobj/ebBusyIndicator.h"
#include "html/seams/UMedicationHTMLAdapterCorrish.h"
#include "medication/RegisterMedication.h"

namespace halyard {
namespace {

using testnet::TFakeDrugServer;

// Adds nothing to the fixture but a suite name. Each test starts with a new service, because the
// fixture releases the shared one before and after every test.
class MimsIntegrationTest : public TDrugServerTest {};

TEST_F(MimsIntegrationTest, TheEditionIsUnavailableUntilTheServerAnswers) {
  // Set before the first question: once an edition has been learnt, the service no longer asks and
  // a failure would not show.
  Server.SetAllModes(TFakeDrugServer::TMode::Drop);
  TRef<IMIMSIntegration> service = MIMSIntegration();
  EXPECT_EQ(service->GetVersion(), "Unavailable");
  EXPECT_EQ(service->GetHint(), "MIMS: Unavailable");
  Server.SetAllModes(TFakeDrugServer::TMode::Error, "Drug data offline");
  EXPECT_EQ(service->GetVersion(), "Unavailable");
  // A baseline taken after the failed attempts, so that the checks below count only what follows
  // and do not depend on how those attempts were counted.
  const int asked = Server.Requests("MIMS_RETRIEVE_TOC");

  Server.SetAllModes(TFakeDrugServer::TMode::Answer);
  EXPECT_EQ(service->GetVersion(), "June 2024");
  EXPECT_EQ(service->GetHint(), "MIMS: June 2024");
  // Version and hint together cost one request: the first fetched the edition and the second used
  // it.
  EXPECT_EQ(Server.Requests("MIMS_RETRIEVE_TOC"), asked + 1);
  // Learnt once.
  TFakeDrugServer::THeader later;
  // A different date on the server makes a repeated question visible in the text as well as in the
  // request count.
  later.IssueDate = "July 2024";
  Server.SetHeader(later);
  EXPECT_EQ(service->GetVersion(), "June 2024");
  EXPECT_EQ(Server.Requests("MIMS_RETRIEVE_TOC"), asked + 1);
  EXPECT_EQ(MIMSIntegration(), service) << "one service";
}

TEST_F(MimsIntegrationTest, AHeaderWithoutIssueDateIsAnUnknownVersionAskedAgain) {
  TFakeDrugServer::THeader header;
  header.IssueDate = "";
  Server.SetHeader(header);
  TRef<IMIMSIntegration> service = MIMSIntegration();
  // A reply without a date is told apart from no reply at all, "Unknown version" against
  // "Unavailable". It is not kept either, so the next call asks again and finds the date.
  EXPECT_EQ(service->GetVersion(), "Unknown version");
  Server.SetHeader({});
  EXPECT_EQ(service->GetVersion(), "June 2024");
}

TEST_F(MimsIntegrationTest, TheLogoIsTheGIFResource) {
  TRef<IMIMSIntegration> service = MIMSIntegration();
  TMemoryStream& stream = service->GetImageStream();
  // Stops the test on a short stream, because the next lines read six bytes and then the full size
  // straight from its memory.
  ASSERT_GT(stream.Size(), 13);
  EXPECT_EQ(std::string(stream.Memory(), 6), "GIF89a");
  EXPECT_EQ(std::string(stream.Memory(), static_cast<std::size_t>(stream.Size())),
            std::string(MimsResource("MIMSLOGO")));
  EXPECT_EQ(service->GetImageBitmap().Width, 24);
  EXPECT_EQ(service->GetImageBitmap().Height, 12);
  // One entry for each pixel, 24 * 12 = 288.
  EXPECT_EQ(service->GetImageBitmap().Pixels.size(), 24u * 12u);
  // An unknown resource name gives an empty result and no error.
  EXPECT_TRUE(MimsResource("OTHER").empty());
}

TEST(MimsImageGroups, APageImageNameChoosesItsGroup) {
  struct Case {
    std::string Src;
    TImageGroup Group;
    std::string CacheName;
  };
  // Only the chemical group strips its prefix: "mims_chem_C0042.gif" is cached as "C0042.gif", the
  // others under their full name. A "T" alone does not make a drug image, since mims_T0100.gif is
  // one and mims_TAB12.gif is a table. Names that fit no other group, the empty one included,
  // count as tables.
  const Case cases[] = {
      {"ImagePath\\leaflet1.png", TImageGroup::igMimsCMI, "ImagePath\\leaflet1.png"},
      {"mims_chem_C0042.gif", TImageGroup::igMimsChem, "C0042.gif"},
      {"mims_T0100.gif", TImageGroup::igMimsImage, "mims_T0100.gif"},
      {"mims_N0200", TImageGroup::igMimsImage, "mims_N0200"},
      {"mims_TAB12.gif", TImageGroup::igMimsTable, "mims_TAB12.gif"},
      {"mims_", TImageGroup::igMimsTable, "mims_"},
      {"abc", TImageGroup::igMimsTable, "abc"},
      {"", TImageGroup::igMimsTable, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Src);
    std::string name;
    EXPECT_EQ(MimsImageGroup(c.Src, name), c.Group);
    EXPECT_EQ(name, c.CacheName);
  }
}

TEST(MimsImageGroups, AnImageTheCacheLacksFollowsLater) {
  TImageCache cache;
  cache.SetCacheName("MIMS_TEST");
  std::vector<std::pair<TImageGroup, std::string>> asked;
  // Plays a source that has no image yet: it notes what was asked for and hands back null.
  cache.SetOnNeedImage(
      [&](TImageCache*, TImageGroup group, const std::string& name, TMemoryStream*& image) {
        asked.emplace_back(group, name);
        image = nullptr;
      });
  // A missing image is reported as no value, so a page can be drawn without it and the load tried
  // again later.
  EXPECT_EQ(LoadMIMSImage(cache, "mims_chem_C0042.gif"), std::nullopt);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], std::make_pair(TImageGroup::igMimsChem, std::string("C0042.gif")));
  const std::string gif = TFakeDrugServer::TinyGIF();
  // Has to use the group and the stripped name that the cache asked for; stored as
  // "mims_chem_C0042.gif" it would not be found by the load below.
  cache.AddImage(TImageGroup::igMimsChem, "C0042.gif",
                 std::vector<std::uint8_t>(gif.begin(), gif.end()));
  EXPECT_EQ(LoadMIMSImage(cache, "mims_chem_C0042.gif"), gif);
  cache.Clear();
}

TEST(MedicationHTMLAdapter, ImageReferencesCarryTheirPrefix) {
  TRef<IMedicationHTMLAdapter> adapter = MakeRef<TMedicationHTMLAdapterCorrish>();
  struct Case {
    std::string Type;
    std::string Name;
    std::string Reference;
  };
  // "chem" in either case gets the longer prefix, other types plain "mims_". MimsImageGroup takes
  // these references apart again: "mims_chem_C0042.gif" leads back to the chemical group and
  // "C0042.gif".
  const Case cases[] = {
      {"chem", "C0042.gif", "mims_chem_C0042.gif"},
      {"CHEM", "", "mims_chem_"},
      {"IMAGE", "T0100", "mims_T0100"},
      {"", "T0100", "mims_T0100"},
      {"table", "", "mims_"},
  };
  for (const Case& c : cases) EXPECT_EQ(adapter->AddImage(c.Type, c.Name), c.Reference);
  EXPECT_EQ(adapter->AddChemicalStructureImage("C1.gif"), "mims_chem_C1.gif");
  EXPECT_EQ(adapter->AddDrugImage("T0100"), "mims_T0100");
  EXPECT_EQ(adapter->AddTableImage("TAB1.gif"), "mims_TAB1.gif");
  // The logo's name passes through without a prefix, unlike the other images.
  EXPECT_EQ(adapter->AddMedicationLogo("MIMS_LOGO_PLACEHOLDER"), "MIMS_LOGO_PLACEHOLDER");
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

class MimsClientWiringTest : public TDrugServerTest {
 protected:
  // Both hooks outlive a test unless cleared. The busy indicator refers to a counter local to its
  // test, so a later call through it would touch a variable that is gone.
  void TearDown() override {
    SetBusyIndicator(nullptr);
    SetCMIDocumentFetcher(nullptr);
    TDrugServerTest::TearDown();
  }
};

TEST_F(MimsClientWiringTest, OnlyTheMainThreadShowsTheHourglass) {
  // Atomic because the hook would add to it from the worker thread if the main-thread rule were
  // broken.
  std::atomic<int> shown{0};
  SetBusyIndicator([&shown] {
    ++shown;
    return TRef<IInterface>();
  });
  // Asked on the main thread with a newly released cache, so the list has to be fetched and the
  // indicator shown at least once.
  MimsDiskCache().GetMimsSeverityList();
  EXPECT_GE(shown.load(), 1);
  const int onMain = shown.load();
  std::thread worker([] {
    // Drops what is held in memory, so that the worker's question is not simply answered from
    // there.
    MimsDiskCache().ClearMemory();
    MimsDiskCache().GetMimsTOC();
  });
  // Joined before the count is read, so that it is final and includes whatever the worker did.
  worker.join();
  EXPECT_EQ(shown.load(), onMain);
}

TEST_F(MimsClientWiringTest, TheDrugPageFetchesCMIDocumentsThroughTheCache) {
  // Installs the fetcher that FetchCMIDocument goes through; TearDown takes it out again.
  RegisterMedication();
  std::unique_ptr<TStream> stream;
  ASSERT_TRUE(FetchCMIDocument("CMIP100", stream));
  std::string bytes(static_cast<std::size_t>(stream->Size()), '\0');
  // Reads from the start without seeking, so this also relies on the stream being handed over
  // rewound.
  stream->Read(bytes.data(), stream->Size());
  EXPECT_EQ(bytes, TFakeDrugServer::TinyPDF());
  EXPECT_TRUE(FetchCMIDocument("CMIP100", stream));
  // Two fetches but one request: the second was answered by the cache.
  EXPECT_EQ(Server.Requests("Mims_Query_CMI"), 1);
  // The file's name carries both code and type, which keeps a PDF apart from an HTML leaflet of
  // the same code.
  EXPECT_TRUE(std::filesystem::exists(CacheFolder() + "/MIMS_CMI_CMIP100_pdf.hl7"));
}

}  // namespace
}  // namespace halyard
