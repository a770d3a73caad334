// Failed allocations on the drug database's roads: a view or list of a reply whose making failed
// is never kept, so that a later look answers the whole view (never part of it with no error),
// and a good reply read back from the cache while memory is short is never set aside as damaged,
// online or offline.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "AllocationSweep.h"
#include "medication/MedicationTestSupport.h"
#include "medication/dmMimsIntf.h"
#include "platform/SetAsideFiles.h"
#include "support/alloc/FailingAllocations.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

using namespace alloctest;

std::string Bytes(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// A reply with rows for every view and list the reader makes.
std::string ReplyWithEveryView() {
  std::string reply =
      "MSH|^~\\&|DRUGS|FAKE||CLIENT|20240601||TBR^R08|R1|P|2.3.1\rMSA|AA|Q1\rQAK|T1|OK\r"
      "RDT|MIMS|20991231|20240101|June 2024|V1\r"
      "RDT|MANXXDAT|M1|Testoprofen\rRDT|GENMAN|G1|testogen\rRDT|GENMAN|G2|placebogen\r"
      "RDT|MANIDDAT|M1|A1|round tablet|white\rRDT|DRIM|D1|front\r"
      "RDT|DRIM|D2|back\rRDT|MANIDDAT|M2|A2|oval tablet|blue\r"
      "RDT|PRODDAT|P1|Testoprofen|1|2\rRDT|FORMDAT|P1|F1|1|tablet\rRDT|PACKDAT|P1|F1|K1\r"
      "RDT|INDDAT|I1|pain\rRDT|INDDAT|I2|fever\r";
  for (int i = 1; i <= 5; ++i)
    reply += "RDT|MIMS_SEVERITY_LIST|" + std::to_string(i) + "|Level " + std::to_string(i) + "|" +
             std::to_string(6 - i) + "\r";
  reply += "RDT|CMI_LIST|P1|Testoprofen\r";
  for (int i = 0; i < 12; ++i)
    reply += "RDT|CMI_LINK|CMI" + std::to_string(i) + "|pdf|Leaflet " + std::to_string(i) + "\r";
  reply += "RDT|CMI|C1|pdf|" + Base64EncodeString(std::string(300, 'd')) + "\r";
  reply += "RDT|MIMSIMG|I1|gif|" + Base64EncodeString(std::string(200, 'i')) + "\r";
  return reply;
}

// Each view as a look reads it whole.
const struct {
  const char* name;
  std::function<std::string(IMIMS_ACCESS&)> look;
} kViews[] = {
    {"the CMI list",
     [](IMIMS_ACCESS& access) {
       TRef<IMIMS_CMIList> list = access.GetMIMS_CMIList();
       std::string read = list->RenderHTMLTitle();
       for (std::int32_t i = 0; i < list->GetCount(); ++i)
         read += " " + list->GetItem(i)->CMICode() + "/" + list->GetItem(i)->ProdCode();
       return read;
     }},
    {"the CMI",
     [](IMIMS_ACCESS& access) {
       TRef<IMIMS_CMI> cmi = access.GetMIMS_CMI();
       return cmi->GetCMICode() + " " + cmi->GetCMIType() + " " + Bytes(cmi->GetSource());
     }},
    {"the image", [](IMIMS_ACCESS& access) { return Bytes(access.GetMIMS_IMAGE()->GetImage()); }},
    {"the severity list",
     [](IMIMS_ACCESS& access) {
       TRef<IMIMSSeverityList> list = access.GetMIMS_SeverityList();
       std::string read;
       for (std::int32_t i = 0; i < list->GetCount(); ++i)
         read += std::to_string(list->GetSeverity(i)->GetID()) + ":" +
                 list->GetSeverity(i)->GetDescription() + " ";
       return read + "safest " + std::to_string(list->GetSafest()->GetID());
     }},
    {"the full product",
     [](IMIMS_ACCESS& access) {
       TRef<IMESSAGE_MIMS_FULL_DRUG> view = access.GetMIMS_FULL_DRUG();
       return std::to_string(view->GetMANXXDAT_Count()) + " " +
              std::to_string(view->GetGENMAN_Count());
     }},
    {"the abbreviated product",
     [](IMIMS_ACCESS& access) {
       TRef<IMIMS_ABBREV_DRUG> view = access.GetMIMS_ABBREV_DRUG();
       return std::to_string(view->GetPRODDAT_Count()) + " " + std::to_string(view->GetINDDAT_Count()) +
              " " + std::to_string(view->GetPRODDAT_Index());
     }},
    {"the drug images",
     [](IMIMS_ACCESS& access) {
       return std::to_string(access.GetMIMS_DRUG_IMAGE()->GetDrug_Image_Count());
     }},
    {"the colour list",
     [](IMIMS_ACCESS& access) {
       return std::to_string(access.GetMIMS_MANIDDAT_LIST()->GetMANIDDAT_Count());
     }},
};

class FailingDrugViews : public TMedicationTest {
 protected:
  void SetUp() override {
    TMedicationTest::SetUp();
    if (!kAllocationsCanFail) GTEST_SKIP() << kWhyAllocationsCannotFail;
  }
};

// A first look at any view with any of its allocations failing, or every one from it on, ends
// whole or raises; whichever, a later look at the same reply answers the whole view.
TEST_F(FailingDrugViews, ALaterLookAfterAFailedFirstOneAnswersTheWholeView) {
  const std::string reply = ReplyWithEveryView();
  for (const auto& view : kViews) {
    const std::string whole = view.look(*CreateMimsAccess(reply));
    ASSERT_FALSE(whole.empty()) << view.name;
    const TRef<IMIMS_ACCESS> counted = CreateMimsAccess(reply);
    Sweep(std::string("a first look at ") + view.name,
          AllocationsOf([&] { view.look(*counted); }),
          [&](void (*arm)(std::uint64_t), std::uint64_t k) {
            const TRef<IMIMS_ACCESS> access = CreateMimsAccess(reply);
            std::string first;
            const std::string thrown = ThrownWhileFailing([&] { first = view.look(*access); }, arm, k);
            // Memory that ran out leaves as itself, never as a fault of the reply.
            EXPECT_TRUE(thrown.empty() || thrown == "thrown: out of memory") << thrown;
            if (thrown.empty()) {
              EXPECT_EQ(first, whole);
            }
            EXPECT_EQ(view.look(*access), whole);
            return thrown.empty() ? std::string("whole") : thrown;
          });
    if (HasFailure()) return;
  }
}

// The cache's roads over a reply it holds in its folder.
class FailingDrugCache : public TDrugServerTest {
 protected:
  void SetUp() override {
    TDrugServerTest::SetUp();
    if (!kAllocationsCanFail) GTEST_SKIP() << kWhyAllocationsCannotFail;
  }
  std::string FileText(const std::string& name) {
    std::ifstream file(CacheFolder() + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  // The copies set aside beside `name`.
  int SetAside(const std::string& name) {
    const std::vector<std::string> files = CacheFiles();
    return static_cast<int>(std::count_if(files.begin(), files.end(), [&](const std::string& file) {
      return IsSetAsideNameOf(file, name);
    }));
  }
};

// A reply read back from the cache's folder with any of its allocations failing, or every one
// from it on, with the server answering and with it gone: the read ends whole or raises, the
// file stays as it was and is never set aside as damaged, and the next read answers whole from
// it without asking the server.
TEST_F(FailingDrugCache, AGoodCachedReplyIsNeverSetAsideForWantOfMemory) {
  const struct {
    const char* name;
    const char* file;
    const char* query;
    std::function<std::string()> read;
  } fetches[] = {
      {"the severity list", "MIMS_INT_SEVERITY.hl7", "Mims_Query_Severity_List",
       [] {
         TRef<IMIMSSeverityList> list = MimsDiskCache().GetMimsSeverityList();
         return std::to_string(list->GetCount()) + " " + std::to_string(list->GetSafest()->GetID());
       }},
      {"a CMI list", "MIMS_CMI_LIST_P100.hl7", "Mims_Query_CMI_List",
       [] {
         TRef<IMIMS_CMIList> list = MimsDiskCache().GetMIMSCMIList("P100", "")->GetMIMS_CMIList();
         return list->RenderHTMLTitle() + " " + std::to_string(list->GetCount());
       }},
      {"a CMI", "MIMS_CMI_CMIP100_pdf.hl7", "Mims_Query_CMI",
       [] {
         return std::to_string(
             MimsDiskCache().GetMIMSCMI("CMIP100", "pdf")->GetMIMS_CMI()->GetSource().size());
       }},
      {"an abbreviated product", "MIMSBRIEF_PP100.hl7", "Mims_Query_Abbrev_Product_By_prodcode_Ex",
       [] {
         return std::to_string(MimsDiskCache()
                                   .GetMimsQueryAbbrevProductByProdCode("P100")
                                   ->GetMIMS_ABBREV_DRUG()
                                   ->GetPRODDAT_Count());
       }},
  };
  for (const auto& fetch : fetches) {
    for (const bool online : {true, false}) {
      Server.SetAllModes(testnet::TFakeDrugServer::TMode::Answer);
      const std::string whole = fetch.read();
      const std::string stored = FileText(fetch.file);
      ASSERT_FALSE(stored.empty()) << fetch.name;
      if (!online) Server.SetAllModes(testnet::TFakeDrugServer::TMode::Drop);
      const int asked = Server.Requests(fetch.query);
      MimsDiskCache().ClearMemory();
      const std::uint64_t allocations = AllocationsOf([&] { fetch.read(); });
      Sweep(std::string("reading ") + fetch.name + (online ? " back, online" : " back, offline"),
            allocations, [&](void (*arm)(std::uint64_t), std::uint64_t k) {
              MimsDiskCache().ClearMemory();
              std::string read;
              const std::string thrown = ThrownWhileFailing([&] { read = fetch.read(); }, arm, k);
              if (thrown.empty()) {
                EXPECT_EQ(read, whole);
              }
              EXPECT_EQ(SetAside(fetch.file), 0);
              EXPECT_EQ(FileText(fetch.file), stored);
              MimsDiskCache().ClearMemory();
              EXPECT_EQ(Thrown([&] { read = fetch.read(); }), "");
              EXPECT_EQ(read, whole);
              EXPECT_EQ(Server.Requests(fetch.query), asked);
              return thrown.empty() ? std::string("whole") : thrown;
            });
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace halyard
