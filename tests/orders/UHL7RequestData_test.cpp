// The request catalogues: where the laboratory list comes from (the national lists, the
// composite file, the built-in composite, "Order Codes"), the clinical and radiology lists built
// from LOINC and registered, the combined list, the notices, failed loads, the background load
// and readers keeping their snapshot while loads refill the lists.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "RequestDataFixture.h"
#include "core/ebException.h"
#include "support/MainThreadQueue.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// The identifiers 111, 222 and 333 matter as much as the codes: they show up as entries of their
// own when a national list is used, and as the composite codes of PAN1.
const char* const kRequestDataComposites =
    "Heading\r\n"
    "PAN1,Panel one\r\n"
    "m,A1,Alpha,,111,Alpha concept\r\n"
    "m,A2,Beta,,222,Beta concept\r\n"
    ",\r\n"
    "PAN2,Panel two\r\n"
    "m,B1,Gamma,,333,Gamma concept\r\n";

// The first list is taken by value, so the caller's copy stays unchanged and can be extended again
// for the next case.
std::vector<std::string> RequestDataJoin(std::vector<std::string> a,
                                         const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

using UHL7RequestDataTest = RequestDataFixture;

TEST_F(UHL7RequestDataTest, LaboratoryListSources) {
  // The codes expected from the standard laboratory file, in file order. The built-in composite
  // ELFTS is not among them, because the load appends it.
  const std::vector<std::string> lab = {"FBE", "UEC",   "LFT",    "CAPHOS", "TSH", "GLU",
                                        "HBA1C", "LIPIDS", "FERR", "B12",    "CRP", "ESR"};
  // A national list with the single code 999. It ends in a two-character line break, which one
  // case below cuts off to show that the last entry is still read.
  const std::string nehta = RequestDataCatalogue({"1,999,\"National test\",path"});
  struct TCase {
    const char* Name;
    bool NEHTAPath;
    std::string NEHTAText;  // empty: no "NEHTAPATH" file
    bool Composites;
    bool OrderCodes;
    std::vector<std::string> Codes;
    std::string Scheme;
  };
  // "Order Codes" wins over the other sources and leaves the list empty. The national list counts
  // only when the setting is on and the list has text; otherwise the standard codes are used. With
  // it, the order is 999, the analyte identifiers 111, 222 and 333, then ELFTS, then the
  // composites, and the scheme changes from AUSPATH to SCT.
  const std::vector<TCase> cases = {
      {"\"Order Codes\" present", false, "", true, true, {}, ""},
      {"the built-in composite last", false, "", false, false,
       RequestDataJoin(lab, {"ELFTS"}), "AUSPATH"},
      {"composites after the built-in one", false, "", true, false,
       RequestDataJoin(lab, {"ELFTS", "PAN1", "PAN2"}), "AUSPATH"},
      {"national codes with an empty national list", true, "", false, false,
       RequestDataJoin(lab, {"ELFTS"}), "AUSPATH"},
      {"national codes, no national list, composites", true, "", true, false,
       RequestDataJoin(lab, {"ELFTS", "PAN1", "PAN2"}), "AUSPATH"},
      {"national list with the analytes", true, nehta, true, false,
       {"999", "111", "222", "333", "ELFTS", "PAN1", "PAN2"}, "SCT"},
      {"national list without a final line break", true, nehta.substr(0, nehta.size() - 2), true,
       false, {"999", "111", "222", "333", "ELFTS", "PAN1", "PAN2"}, "SCT"},
      {"national list unused without the setting", false, nehta, false, false,
       RequestDataJoin(lab, {"ELFTS"}), "AUSPATH"},
  };
  const std::string compositeFile = Folder.Write("composites.csv", kRequestDataComposites);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Files and tables are reset for each case, or a national list or "Order Codes" table from an
    // earlier case would decide the result of a later one.
    Files = MakeRef<THL7Files>();
    AddStandardFiles();
    if (!c.NEHTAText.empty()) AddVirtualFile(kNEHTAPathFile, c.NEHTAText);
    Repository->Tables.clear();
    if (c.OrderCodes) Repository->Tables.insert(kOrderCodesTable);
    OrderSettings.NEHTAPathCodes = c.NEHTAPath;
    // An empty file name stands for having no composite file, which is not an error, unlike a name
    // whose file is missing.
    OrderSettings.CompositeCodeCSVFilename = c.Composites ? compositeFile : "";
    const TRef<THL7RequestData> data = MakeData();
    data->Load();
    // The load counts as done even in the "Order Codes" case, where the lists stay empty.
    EXPECT_TRUE(data->Loaded());
    const std::shared_ptr<TAusPathList> laboratory = data->Laboratory();
    EXPECT_EQ(RequestDataCodes(*laboratory), c.Codes);
    EXPECT_EQ(laboratory->CodingScheme(), c.Scheme);
    if (c.OrderCodes) {
      EXPECT_EQ(data->Clinical()->Count(), 0);
      EXPECT_EQ(data->Radiology()->Count(), 0);
      EXPECT_EQ(data->All()->Count(), 0);
      continue;
    }
    const std::int32_t elfts = laboratory->CodeIndex("ELFTS");
    // The index is checked first because the field reads below depend on the row selected with it.
    ASSERT_GE(elfts, 0);
    laboratory->SetItemIndex(elfts);
    EXPECT_EQ(laboratory->GetFieldValue(apfDescription), "Electrolytes and LFT");
    EXPECT_EQ(laboratory->GetFieldValue(apfCompositeCodes), "UEC;LFT;CAPHOS;URAT");
    if (c.Composites) {
      laboratory->SetItemIndex(laboratory->CodeIndex("PAN1"));
      EXPECT_EQ(laboratory->GetFieldValue(apfDescription), "Panel one");
      // A composite from the file carries its analytes' value string, one identifier per CRLF
      // line, whereas the built-in one above uses semicolons.
      EXPECT_EQ(laboratory->GetFieldValue(apfCompositeCodes), "111\r\n222\r\n");
      EXPECT_EQ(data->CompositeCodeList()->Count(), 2);
    }
  }
}

TEST_F(UHL7RequestDataTest, CombinedListAndNotices) {
  AddStandardFiles();
  const TRef<THL7RequestData> data = MakeData();
  int notices = 0;
  data->SetDataChangedCallback([&](IHL7RequestData& sender) {
    // The object is compared through its interface type, the type in which the callback receives
    // it.
    EXPECT_EQ(&sender, static_cast<IHL7RequestData*>(data.get()));
    ++notices;
  });
  data->Load();
  // One notice for each refilled list: laboratory, clinical, radiology and combined.
  EXPECT_EQ(notices, 4);
  const std::vector<std::string> lab = {"FBE", "UEC",   "LFT",    "CAPHOS", "TSH", "GLU", "HBA1C",
                                        "LIPIDS", "FERR", "B12", "CRP", "ESR", "ELFTS"};
  // The combined list keeps the order laboratory, clinical, radiology: 13, 3 and 2 codes, 18 in
  // all.
  EXPECT_EQ(RequestDataCodes(*data->All()),
            RequestDataJoin(lab, {"ECG", "SPIRO", "HOLTER", "CXR", "USABD"}));
  EXPECT_EQ(RequestDataCodes(*data->Clinical()), (std::vector<std::string>{"ECG", "SPIRO",
                                                                            "HOLTER"}));
  // With both files present the builder must not be asked for either list.
  EXPECT_EQ(LOINC->ClinicalBuilds + LOINC->RadiologyBuilds, 0);

  // Without a listener the load goes on and refills every list.
  data->SetDataChangedCallback({});
  // Holding the old list keeps its address in use, so the pointer comparison after the load proves
  // that a new list was made.
  const std::shared_ptr<TAusPathList> before = data->All();
  data->Load();
  EXPECT_EQ(notices, 4);
  EXPECT_NE(data->All().get(), before.get());
  EXPECT_EQ(RequestDataCodes(*data->All()), RequestDataCodes(*before));
}

TEST_F(UHL7RequestDataTest, EmptyLaboratoryFileKeepsTheListAndSendsNoNotice) {
  AddVirtualFile(kClinicalFile, RequestDataClinicalText());
  AddVirtualFile(kRadiologyFile, RequestDataRadiologyText());
  const TRef<THL7RequestData> data = MakeData();
  int notices = 0;
  data->SetDataChangedCallback([&](IHL7RequestData&) { ++notices; });
  data->Load();
  // Three notices instead of four, since the laboratory list is not refilled when its file is
  // absent.
  EXPECT_EQ(notices, 3);
  EXPECT_EQ(data->Laboratory()->Count(), 0);
  EXPECT_EQ(RequestDataCodes(*data->All()),
            (std::vector<std::string>{"ECG", "SPIRO", "HOLTER", "CXR", "USABD"}));

  // A laboratory list loaded before stays, in its own list and in the combined one.
  AddVirtualFile(kAusPathFile, RequestDataCatalogue({"1,FBE,\"Full blood count\",path"}));
  data->Load();
  // This load finds the laboratory file and sends all four notices: 3 + 4 = 7.
  EXPECT_EQ(notices, 7);
  const std::shared_ptr<TAusPathList> loaded = data->Laboratory();
  // Only the file on disk goes; the entry in Files is left in place.
  std::remove(Folder.File("vf-AUSPATH").c_str());
  data->Load();
  EXPECT_EQ(notices, 10);
  // The same object must remain, not an equal copy. The combined list is still rebuilt and takes
  // FBE and ELFTS from it, with three more notices making 10.
  EXPECT_EQ(data->Laboratory().get(), loaded.get());
  EXPECT_EQ(RequestDataCodes(*data->All()),
            (std::vector<std::string>{"FBE", "ELFTS", "ECG", "SPIRO", "HOLTER", "CXR", "USABD"}));
}

TEST_F(UHL7RequestDataTest, MissingClinicalAndRadiologyFilesAreBuiltAndRegistered) {
  AddVirtualFile(kAusPathFile, RequestDataLaboratoryText());
  // The clinical and radiology files are left out on purpose, so the load has to take these texts
  // from the builder.
  LOINC->ClinicalText = RequestDataClinicalText();
  LOINC->RadiologyText = RequestDataRadiologyText();
  const TRef<THL7RequestData> first = MakeData();
  first->Load();
  EXPECT_EQ(RequestDataCodes(*first->Clinical()),
            (std::vector<std::string>{"ECG", "SPIRO", "HOLTER"}));
  EXPECT_EQ(RequestDataCodes(*first->Radiology()), (std::vector<std::string>{"CXR", "USABD"}));
  // The built text must be stored unchanged, because later loads read it back instead of building
  // again.
  EXPECT_EQ(Files->LoadFileAsString(kClinicalFile, std::nullopt), RequestDataClinicalText());
  EXPECT_EQ(Files->LoadFileAsString(kRadiologyFile, std::nullopt), RequestDataRadiologyText());
  EXPECT_TRUE(Files->CheckHash(kClinicalFile, "hash-CLINICAL"));

  // The next load reads the registered files.
  const TRef<THL7RequestData> second = MakeData();
  second->Load();
  // Both counts stay at 1 after two loads.
  EXPECT_EQ(LOINC->ClinicalBuilds, 1);
  EXPECT_EQ(LOINC->RadiologyBuilds, 1);
  EXPECT_EQ(RequestDataCodes(*second->Clinical()), RequestDataCodes(*first->Clinical()));

  // A registered file whose disk file went is built again without a duplicate registration.
  std::remove(Folder.File("FILES-CLINICAL").c_str());
  const TRef<THL7RequestData> third = MakeData();
  EXPECT_NO_THROW(third->Load());
  // Only the clinical file was removed, so its count goes from 1 to 2.
  EXPECT_EQ(LOINC->ClinicalBuilds, 2);
  EXPECT_EQ(third->Clinical()->Count(), 3);
}

TEST_F(UHL7RequestDataTest, WithoutTheLOINCBuilderTheListsAreEmptyAndLogged) {
  AddVirtualFile(kAusPathFile, RequestDataLaboratoryText());
  SetLOINCRequestLists(nullptr);
  const TRef<THL7RequestData> data = MakeData();
  data->Load();
  EXPECT_EQ(data->Clinical()->Count(), 0);
  EXPECT_EQ(data->Radiology()->Count(), 0);
  // A negative index means no entry: an empty result must not be registered, or a later load would
  // find it and not build the list.
  EXPECT_LT(Files->Indexof(kClinicalFile), 0);
  EXPECT_EQ(Log->LinesWith(kClinicalListNotAvailable).size(), 1u);
  EXPECT_EQ(Log->LinesWith(kRadiologyListNotAvailable).size(), 1u);
}

TEST_F(UHL7RequestDataTest, FailedCompositeReadEndsTheLoadAndKeepsTheLists) {
  AddStandardFiles();
  const TRef<THL7RequestData> fresh = MakeData();
  OrderSettings.CompositeCodeCSVFilename = Folder.File("missing.csv");
  EXPECT_THROW(fresh->Load(), Exception);
  // A first load that fails must not mark the data as loaded.
  EXPECT_FALSE(fresh->Loaded());
  EXPECT_EQ(fresh->Laboratory()->Count(), 0);

  OrderSettings.CompositeCodeCSVFilename = Folder.Write("good.csv", kRequestDataComposites);
  const TRef<THL7RequestData> data = MakeData();
  data->Load();
  const std::vector<std::string> loaded = RequestDataCodes(*data->Laboratory());
  const std::string bad = Folder.Write("bad.csv", "Heading\nP,One\nm,GLU,Glucose,,123456,\n");
  // The setting is changed after the object was made and loaded, so the next load has to read it
  // afresh.
  OrderSettings.CompositeCodeCSVFilename = bad;
  ExpectRaises<EListError>([&] { data->Load(); },
                           "Composite test file " + bad + ", line 2: six fields expected");
  // The composites are read before the lists are replaced, so the laboratory list and the two
  // composites of the good file both survive.
  EXPECT_EQ(RequestDataCodes(*data->Laboratory()), loaded);
  EXPECT_EQ(data->CompositeCodeList()->Count(), 2);
}

TEST_F(UHL7RequestDataTest, BackgroundLoadNotifiesOnTheMainThreadOnce) {
  AddStandardFiles();
  // The queue is declared outside the inner block because the dispatchers refer to it, and so it
  // outlives the request data.
  TMainThreadQueue mainThread;
  SetMainThreadDispatcherFactory([&] { return std::make_unique<TQueueDispatcher>(mainThread); });
  {
    const TRef<THL7RequestData> data = MakeData();
    const std::thread::id self = std::this_thread::get_id();
    int notices = 0;
    // The callback runs on the thread that pumps the queue, so the plain int needs no lock.
    data->SetDataChangedCallback([&](IHL7RequestData&) {
      EXPECT_EQ(std::this_thread::get_id(), self);
      ++notices;
    });
    data->DoThreadedLoad();
    EXPECT_TRUE(mainThread.PumpUntil([&] { return notices == 4; }, TestTimeouts::Long()));
    // The loaded flag may be set after the fourth notice has been handled, so it is waited for
    // rather than read once.
    EXPECT_TRUE(WaitUntil([&] { return data->Loaded(); }));
    EXPECT_EQ(data->All()->Count(), 18);
    // A completed load is not repeated.
    data->DoThreadedLoad();
    // False is the wanted result: the queue is pumped for 200 ms and no fifth notice comes.
    EXPECT_FALSE(mainThread.PumpUntil([&] { return notices > 4; },
                                      std::chrono::milliseconds(200)));
    // The callback refers to locals of this block and is removed before they go out of scope.
    data->SetDataChangedCallback({});
  }
  SetMainThreadDispatcherFactory({});
}

// Loads refill the lists on another thread while this one filters and walks the snapshots it
// took; each snapshot stays whole (run under ThreadSanitizer too).
TEST_F(UHL7RequestDataTest, ReadersKeepTheirSnapshotWhileLoadsRefill) {
  AddStandardFiles();
  const TRef<THL7RequestData> data = MakeData();
  data->Load();
  const std::string wide = RequestDataLaboratoryText();
  const std::string narrow = RequestDataCatalogue({"1,FBE,\"Full blood count\",path"});
  std::atomic<bool> done{false};
  std::thread loader([&] {
    // Even rounds write the narrow file and odd rounds the wide one, so successive loads change
    // the length of the lists.
    for (int round = 0; round < 40; ++round) {
      Folder.Write("vf-AUSPATH", round % 2 ? wide : narrow);
      data->Load();
    }
    done = true;
  });
  int walks = 0;
  // The second condition makes sure of one walk even if the loader finishes before this loop
  // starts.
  while (!done || walks == 0) {
    for (const std::shared_ptr<TAusPathList>& list : {data->Laboratory(), data->All()}) {
      const std::int32_t count = list->Count();
      // The narrow file gives FBE and ELFTS, 2 codes, and the wide one 13. The combined list adds
      // five clinical and radiology codes, hence 7 or 18. Another count would mean a list seen
      // half filled.
      ASSERT_TRUE(count == 2 || count == 13 || count == 7 || count == 18) << count;
      list->SetFilter(walks % 2 ? "e" : "");
      for (std::int32_t row = 0; row < list->Count(); ++row) {
        list->SetItemIndex(row);
        ASSERT_FALSE(list->GetFieldValue(apfCode).empty());
      }
      // The filter belongs to the list object, which the next pass may get again, so it is cleared
      // to bring the full count back.
      list->SetFilter("");
      ASSERT_EQ(list->Count(), count);
    }
    ++walks;
  }
  // The loader uses locals of this test by reference and must end before they do.
  loader.join();
}

TEST_F(UHL7RequestDataTest, ProcessInstanceIsMadeOnceAndReleased) {
  const TRef<IHL7RequestData> first = GetHL7RequestData();
  EXPECT_EQ(GetHL7RequestData().get(), first.get());
  // Fetching the shared instance does not load it.
  EXPECT_FALSE(first->Loaded());
  first->SetDataChangedCallback([](IHL7RequestData&) {});
  ReleaseHL7RequestData();
  // Release drops the callback even though this test still holds the object, so no notice can
  // reach a listener that has gone.
  EXPECT_FALSE(first->DataChangedCallback());
  EXPECT_NE(GetHL7RequestData().get(), first.get());
  ReleaseHL7RequestData();

}

}  // namespace
}  // namespace halyard
