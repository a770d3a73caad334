// The report template store over a scoped data folder: the built-in templates on first load, the
// header/footer look-ups and their fall-backs, deletes, damaged files kept aside, and edits of
// several stores and processes on the same files merged without loss.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/HL7ClientServicesFixture.h"
#include "hl7client/TemplateRTFReader.h"
#include "hl7client/templates/UTemplateIntf.h"
#include "hl7client/templates/ebCreateTemplates.h"
#include "platform/ChildProcess.h"
#include "platform/SetAsideFiles.h"
#include "support/ByteSweep.h"

// POSIX leaves this declaration to the program. The array ends with a null pointer, which is what
// stops the copy loop in ProcessesEditingAtOnceLoseNothing.
extern char** environ;

namespace halyard {
namespace {

namespace fs = std::filesystem;

// These two variables carry the folder and the template identifier from
// ProcessesEditingAtOnceLoseNothing to ChildProcessAddsOneTemplate, which skips itself unless both
// are set.
constexpr const char* kChildFolderVariable = "HALYARD_REPORT_TEMPLATES_CHILD_FOLDER";
constexpr const char* kChildIDVariable = "HALYARD_REPORT_TEMPLATES_CHILD_ID";

// Binary mode keeps '\r' and damaged bytes exactly as stored, which the byte-for-byte comparisons
// need. A file that cannot be opened reads as an empty text.
std::string ReadWhole(const std::string& fileName) {
  std::ifstream file(fileName, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Links match on the provider's name as well as the number, so the default family name makes two
// calls with the same id stand for one provider. Provider("P1", "Jones") is a different one.
TRef<IHL7XCN> Provider(const std::string& id, const std::string& family = "Smith") {
  auto xcn = MakeRef<TDefaultXCN>();
  xcn->SetIDNumber(id);
  xcn->SetFamilyName(family);
  return xcn;
}

// The identifier and the coding system "GUID" are what look-ups go by. The text is not: "Template
// " plus the patient letter's identifier still finds the template whose text is "Patient Letter".
TRef<IHL7CE> TemplateCE(const std::string& id) {
  return MakeRef<TDefaultCE>(id, "Template " + id, "GUID", "", "", "");
}

// The code object is filled through the handle the segment gives out, so the setters on templateID
// change the segment itself.
TRef<IZHF> NewHeaderFooter(const std::string& id, const std::string& name) {
  auto zhf = Supports<IZHF>(THL7ComboBase::NewSegment("ZHF"));
  TRef<IHL7CE> templateID = zhf->getTemplateID();
  templateID->SetIdentifier(id);
  templateID->SetText(name);
  templateID->SetNameOfCodingSystem("GUID");
  zhf->setNotes(name);
  return zhf;
}

// The notes name the maker, so a template made here can be told from a built-in one that has the
// same identifier.
TRef<IZRT> NewTemplate(const std::string& id) {
  auto zrt = Supports<IZRT>(THL7ComboBase::NewSegment("ZRT"));
  TRef<IHL7CE> templateID = zrt->getTemplateID();
  templateID->SetIdentifier(id);
  templateID->SetText("User template " + id);
  templateID->SetNameOfCodingSystem("GUID");
  zrt->setNotes("made by " + id);
  return zrt;
}

// The identifiers come in store order, so a comparison with this list checks the order and the
// count as well as the contents.
std::vector<std::string> TemplateIDs(IReportTemplates& store) {
  std::vector<std::string> ids;
  for (std::int32_t index = 0; index < store.TemplateCount(); ++index)
    ids.push_back(store.GetTemplate(index)->getTemplateID()->GetIdentifier());
  return ids;
}

// A look-up that finds nothing gives a null reference. Turning it into "(none)" makes a failed
// look-up show as a text mismatch instead of a null dereference.
std::string HeaderFooterName(const TRef<IZHF>& zhf) {
  return zhf ? zhf->getTemplateID()->GetText() : "(none)";
}

// The order is that of a first load, and several tests lean on it: index 0 is the specialist
// letter, 1 the histology report and 4 the medical certificate.
const std::vector<std::string> kBuiltInIDs = {
    kSpecialistLetterTemplateID, kHistologyReportTemplateID, kLetterWithPastHistoryTemplateID,
    kPatientLetterTemplateID, kMedicalCertificateTemplateID};

// Every store from NewStore works on the same folder, FData, so a second store in a test reads
// what the first one wrote. That is how the tests check what reached the disk.
class ReportTemplatesTest : public THL7ClientServicesTest {
 protected:
  TRef<TReportTemplates> NewStore() { return MakeRef<TReportTemplates>(FData.Path()); }
  std::string File(const char* name) { return FData.File(name); }
};

TEST_F(ReportTemplatesTest, FirstLoadMakesTheFiveBuiltInTemplatesAndThreeFiles) {
  auto store = NewStore();
  store->Load(false);
  EXPECT_EQ(TemplateIDs(*store), kBuiltInIDs);
  struct Case {
    const char* Name;
    const char* Notes;
    std::int32_t Types;
  };
  const Case cases[] = {{"Specialist Letter", "Default Template", 0},
                        {"Histology Report", "", 1},
                        {"Specialist Letter with Past History", "", 0},
                        {"Patient Letter", "Default Template", 0},
                        {"Medical Certificate", "Default Template", 0}};
  // The index is the position in the store, so the rows must stay in the order of kBuiltInIDs.
  // Only the histology report carries a report type.
  for (std::int32_t index = 0; index < 5; ++index) {
    const Case& c = cases[index];
    SCOPED_TRACE(c.Name);
    TRef<IZRT> zrt = store->GetTemplate(index);
    EXPECT_EQ(zrt->getTemplateID()->GetText(), c.Name);
    EXPECT_EQ(zrt->getTemplateID()->GetNameOfCodingSystem(), "GUID");
    EXPECT_EQ(zrt->getNotes(), c.Notes);
    EXPECT_EQ(zrt->Template_Types_count(), c.Types);
    // The 19 characters are 14 digits of date and time and 5 of zone offset, as in
    // 20240601090000+1000.
    EXPECT_EQ(zrt->getActiveDate().size(), 19u) << "seconds and the zone offset";
    THL7ED_Type type;
    THL7ED_SubType subType;
    const std::string rtf = zrt->getRTF()->LoadDataString(type, subType);
    EXPECT_EQ(type, THL7ED_Type::edMachineReadableText);
    EXPECT_EQ(subType, THL7ED_SubType::stRTF);
    const TReadTemplate read = ReadTemplateRTF(rtf);
    EXPECT_TRUE(read.Balanced);
    EXPECT_FALSE(read.Fields.empty());
  }
  EXPECT_EQ(store->GetTemplate(1)->getTemplate_Types(0)->GetIdentifier(), "22036-8");
  for (const char* name : {kReportHeaderFooterFile, kReportLinkingFile}) {
    SCOPED_TRACE(name);
    const std::string text = ReadWhole(File(name));
    EXPECT_TRUE(text.starts_with("MSH|")) << text;
    // The first '\r' being the last byte means that one segment is all the file holds.
    EXPECT_EQ(text.find('\r'), text.size() - 1) << "the MSH alone";
  }
  // A second store must take the five from the file without making them again: doubled or
  // reordered templates would change the list.
  auto reread = NewStore();
  reread->Load(false);
  EXPECT_EQ(TemplateIDs(*reread), kBuiltInIDs);
  EXPECT_EQ(reread->HeaderFooterCount(), 0);
}

TEST_F(ReportTemplatesTest, CompleteFilesAreNotWrittenBackOnLoad) {
  NewStore()->Load(false);
  // Moving the file times a day back makes any write during the next load visible, even one that
  // puts the same bytes back.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (const char* name : {kReportTemplatesFile, kReportHeaderFooterFile, kReportLinkingFile})
    fs::last_write_time(File(name), old);
  const std::string before = ReadWhole(File(kReportTemplatesFile));
  auto store = NewStore();
  store->Load(false);
  EXPECT_EQ(store->TemplateCount(), 5);
  for (const char* name : {kReportTemplatesFile, kReportHeaderFooterFile, kReportLinkingFile}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fs::last_write_time(File(name)), old);
  }
  EXPECT_EQ(ReadWhole(File(kReportTemplatesFile)), before);
}

TEST_F(ReportTemplatesTest, DeletesKeepOrderAndAMissingBuiltInIsMadeAgain) {
  auto store = NewStore();
  store->Load(false);
  // The four left move up by one, so the certificate, first at index 4, is now at 3, where the
  // next delete looks for it.
  store->DeleteTemplate(0);
  EXPECT_EQ(TemplateIDs(*store), std::vector<std::string>(kBuiltInIDs.begin() + 1,
                                                          kBuiltInIDs.end()));
  store->DeleteTemplate(3);  // the certificate, now last
  store->DeleteTemplate(7);  // none such: nothing changes
  EXPECT_EQ(store->TemplateCount(), 3);
  store->Save();
  auto reread = NewStore();
  reread->Load(false);
  // The three that were kept stay in their saved order. The load then appends the missing
  // built-ins in their own order, the specialist letter before the certificate.
  EXPECT_EQ(TemplateIDs(*reread),
            (std::vector<std::string>{kHistologyReportTemplateID, kLetterWithPastHistoryTemplateID,
                                      kPatientLetterTemplateID, kSpecialistLetterTemplateID,
                                      "D7DACC6-1749-4739-966F-52993D6B053"}));
  EXPECT_EQ(reread->GetTemplate(4)->getTemplateID()->GetText(), "Medical Certificate");

  // A save that meets no other edits keeps the segments it handed out live.
  TRef<IZRT> held = reread->GetTemplate(0);
  reread->Save();
  // `held` was taken before the save. This edit reaches the file only if the store still holds
  // that same segment, not a copy read back from the disk.
  held->setNotes("edited after a save");
  reread->Save();
  auto third = NewStore();
  third->Load(false);
  EXPECT_EQ(third->GetTemplate(0)->getNotes(), "edited after a save");
}

TEST_F(ReportTemplatesTest, FindHeaderFooterTakesTheLinkThenTheProviderDefaultThenTheOverall) {
  struct Case {
    const char* Name;
    bool TemplateLink;     // provider P1 + template T1 -> "Linked"
    bool ProviderDefault;  // provider P1 -> "Provider"
    bool EveryProvider;    // DEFAULT + template T1 -> "Every provider"
    bool DeleteLinked;     // "Linked" removed after linking
    bool DefaultGone;      // the overall default's link names "Every provider", then removed
    const char* AskProvider;
    const char* AskTemplate;
    const char* Expected;
  };
  // The rows walk down the fall-back order: the link of provider and template, the provider's
  // default, the link for any provider with that template, and last the overall default. A step
  // whose header/footer was deleted is passed over.
  const Case cases[] = {
      {"template link", true, true, true, false, false, "P1", "T1", "Linked"},
      {"keys ignore case", true, true, false, false, false, "p1", "t1", "Linked"},
      {"provider default", false, true, false, false, false, "P1", "T1", "Provider"},
      {"every provider's link", false, true, true, false, false, "P2", "T1", "Every provider"},
      {"linked one deleted", true, true, false, true, false, "P1", "T1", "Provider"},
      {"linked one deleted, no provider default", true, false, false, true, false, "P1", "T1",
       "Overall Default"},
      {"no links", false, false, false, false, false, "P1", "T1", "Overall Default"},
      {"overall default deleted", false, false, false, false, true, "P1", "T1",
       "Overall Default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // All rounds share one folder, so links and header/footers of the round before would change
    // the outcome. Both files have to go before the new store loads.
    fs::remove(File(kReportLinkingFile));
    fs::remove(File(kReportHeaderFooterFile));
    auto store = NewStore();
    store->Load(true);
    // The order of these three additions fixes their indexes: "Linked" 0, "Provider" 1 and "Every
    // provider" 2. The deletes by index below depend on it. With null provider and template an
    // addition makes no link.
    TRef<IZHF> linked = store->AddHeaderFooter(NewHeaderFooter("HF-LINKED", "Linked"), nullptr,
                                               nullptr);
    TRef<IZHF> provider = store->AddHeaderFooter(NewHeaderFooter("HF-PROV", "Provider"),
                                                 nullptr, nullptr);
    TRef<IZHF> every = store->AddHeaderFooter(NewHeaderFooter("HF-EVERY", "Every provider"),
                                              nullptr, nullptr);
    if (c.TemplateLink) store->SetLinkedHeaderFooter(Provider("P1"), TemplateCE("T1"), linked);
    if (c.ProviderDefault) store->SetProviderHeaderFooter(Provider("P1"), provider);
    // A null provider stands for every provider.
    if (c.EveryProvider) store->SetLinkedHeaderFooter(nullptr, TemplateCE("T1"), every);
    if (c.DeleteLinked) {
      store->DeleteHeaderFooter(0);
      // A link whose header/footer is gone must give nothing, or FindHeaderFooter would stop at it
      // and not go on to the next step.
      EXPECT_FALSE(store->GetLinkedHeaderFooter(Provider("P1"), TemplateCE("T1")));
    }
    if (c.DefaultGone) {
      // The overall default is linked first and its target removed after, so the look-up meets a
      // default link that leads nowhere.
      store->SetDefaultHeaderFooter(every);
      store->DeleteHeaderFooter(2);
      EXPECT_FALSE(store->GetDefaultHeaderFooter());
    }
    // The overall default is the one result the look-up creates. With no links the count goes from
    // 3 to 4, and with "Linked" deleted and no provider default from 2 to 3. The other results
    // leave it as it was.
    const std::int32_t before = store->HeaderFooterCount();
    TRef<IZHF> found = store->FindHeaderFooter(Provider(c.AskProvider), TemplateCE(c.AskTemplate));
    EXPECT_EQ(HeaderFooterName(found), c.Expected);
    const bool overall = std::string(c.Expected) == kOverallDefaultName;
    EXPECT_EQ(store->HeaderFooterCount(), before + (overall ? 1 : 0));
    if (overall) {
      // A GUID written without braces has 32 hex digits and 4 hyphens, 36 characters in all.
      EXPECT_EQ(found->getTemplateID()->GetIdentifier().size(), 36u);
      EXPECT_EQ(HeaderFooterName(store->GetDefaultHeaderFooter()), kOverallDefaultName);
      EXPECT_EQ(store->HeaderFooterCount(), before + 1) << "made once";
      store->Save();
      const std::string links = ReadWhole(File(kReportLinkingFile));
      const std::string id = found->getTemplateID()->GetIdentifier();
      EXPECT_NE(links.find("|" + id + "^Overall Default^GUID|DEFAULT"), std::string::npos)
          << links;
      // The first and the last occurrence being at one place means there is no second link. In the
      // "overall default deleted" row this shows that the new default replaced the link to the
      // deleted one.
      EXPECT_EQ(links.find("|DEFAULT\r"), links.rfind("|DEFAULT\r"))
          << "one link for every provider and template: " << links;
    }
  }
}

TEST_F(ReportTemplatesTest, LinksAreSetReplacedListedAndRemoved) {
  auto store = NewStore();
  store->Load(false);
  // Given a provider and a template, the addition also makes the link between them, which the
  // look-up below finds without any SetLinkedHeaderFooter.
  TRef<IZHF> first = store->AddHeaderFooter(NewHeaderFooter("HF-1", "First"), Provider("P1"),
                                            TemplateCE("T1"));
  TRef<IZHF> second = store->AddHeaderFooter(NewHeaderFooter("hf-2", "Second"), nullptr, nullptr);
  EXPECT_EQ(HeaderFooterName(store->GetLinkedHeaderFooter(Provider("P1"), TemplateCE("T1"))),
            "First");
  // The same provider and template again: the link is pointed at another header/footer, not
  // doubled, which the list of exactly two below confirms.
  store->SetLinkedHeaderFooter(Provider("P1"), TemplateCE("T1"), second);
  EXPECT_EQ(HeaderFooterName(store->GetLinkedHeaderFooter(Provider("P1"), TemplateCE("T1"))),
            "Second");
  store->SetProviderHeaderFooter(Provider("P1"), first);
  std::vector<TRef<IZHF>> list;
  EXPECT_TRUE(store->GetProviderHeaderFooters(Provider("P1"), list));
  ASSERT_EQ(list.size(), 2u);
  // "Second" comes from the template link and "First" from the provider's default, so the list
  // covers both kinds of link.
  EXPECT_EQ(HeaderFooterName(list[0]), "Second");
  EXPECT_EQ(HeaderFooterName(list[1]), "First");
  EXPECT_FALSE(store->GetProviderHeaderFooters(Provider("P1", "Jones"), list))
      << "the provider's name must match too";
  // The stored identifier is "hf-2", so this look-up has to ignore case.
  EXPECT_EQ(HeaderFooterName(store->HeaderFooterByID("HF-2")), "Second");
  EXPECT_FALSE(store->HeaderFooterByID("HF-3"));

  store->SetDefaultHeaderFooter(second);
  EXPECT_EQ(HeaderFooterName(store->GetDefaultHeaderFooter()), "Second");
  // P9 and T9 have no links, so the search runs through to the overall default. As one is set,
  // nothing is created and the count stays at 2 to the end.
  EXPECT_EQ(HeaderFooterName(store->FindHeaderFooter(Provider("P9"), TemplateCE("T9"))),
            "Second");
  // A null header/footer removes the link. After these three calls provider P1 has none left.
  store->SetDefaultHeaderFooter(nullptr);
  store->SetProviderHeaderFooter(Provider("P1"), nullptr);
  store->SetLinkedHeaderFooter(Provider("P1"), TemplateCE("T1"), nullptr);
  EXPECT_FALSE(store->GetProviderHeaderFooters(Provider("P1"), list));
  EXPECT_EQ(store->HeaderFooterCount(), 2) << "removing links keeps the header/footers";

  TRef<IZRT> found;
  // The code asked for has a different text than the stored template, and is still found by
  // identifier and coding system.
  EXPECT_TRUE(store->ZRTByID(TemplateCE(kPatientLetterTemplateID), found));
  EXPECT_EQ(found->getTemplateID()->GetText(), "Patient Letter");
  EXPECT_FALSE(store->ZRTByID(MakeRef<TDefaultCE>(kPatientLetterTemplateID, "", "L", "", "", ""),
                              found))
      << "the coding system is part of the code";
}

// Kept copies of `name` in `folder`, by path.
std::vector<std::string> KeptCopies(const std::string& folder, const std::string& name) {
  // A folder is listed in no fixed order, so callers sort the result or expect a single copy.
  std::vector<std::string> kept;
  for (const auto& entry : fs::directory_iterator(folder))
    if (IsSetAsideNameOf(entry.path().filename().string(), name))
      kept.push_back(entry.path().string());
  return kept;
}

TEST_F(ReportTemplatesTest, ADamagedFileIsKeptAsideAndMadeAfreshFromWhatCouldBeRead) {
  constexpr const char* kHeader = "MSH|^~\\&|HALYARD|HOMEAF||||20240601090000+1000||||P|2.3.1\r";
  struct Case {
    const char* Name;
    const char* File;
    std::string Damaged;
    std::vector<std::string> Templates;  // the user templates taken
  };
  // Each row holds one kind of damage. A single backslash opens an HL7 escape that needs a closing
  // one, so `ABC\` at the end of a segment or `a\^b` within a field cannot be decoded. Only the
  // damaged segment is left out: U1 is dropped and U2 after it is taken. A damaged header is
  // different, as then nothing of the file is taken.
  const Case cases[] = {
      {"no message", kReportTemplatesFile, "this is no HL7 message\r\x01\x02", {}},
      {"no MSH first",
       kReportTemplatesFile,
       "ZRT|0252557D-9429-4F07-B758-DF2228313780^Specialist Letter^GUID\r",
       {}},
      {"identifier that does not decode",
       kReportTemplatesFile,
       std::string(kHeader) + "ZRT|U1^User^GUID\rZRT|ABC\\\r",
       {"U1"}},
      {"a value that does not decode",
       kReportTemplatesFile,
       std::string(kHeader) + "ZRT|U1^User^GUID|||a\\^b\rZRT|U2^User^GUID\r",
       {"U2"}},
      {"a segment name that holds a separator",
       kReportTemplatesFile,
       std::string(kHeader) + "ZR^|U1^User^GUID\rZRT|U2^User^GUID\r",
       {"U2"}},
      {"a header that does not decode",
       kReportTemplatesFile,
       "MSH|^~\\&|HALYARD\\|HOMEAF||||20240601090000+1000||||P|2.3.1\rZRT|U2^User^GUID\r",
       {}},
      {"link keys that do not decode",
       kReportLinkingFile,
       "MSH|^~\\&\rZRS||20240101|HF1|T1|P1\\\r",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each row gets a folder of its own, because the kept copies are counted below and one from an
    // earlier row would spoil the count.
    ScopedFolder folder("halyard-templates");
    const std::string fileName = folder.Write(c.File, c.Damaged);
    // Without this the log lines of earlier rows would be counted as well.
    FLog->Clear();
    auto store = MakeRef<TReportTemplates>(folder.Path());
    store->Load(false);
    std::vector<std::string> expected = c.Templates;
    // None of the damaged files gives a usable built-in template, so the load has to make all
    // five. In the link file row there is no templates file at all, with the same result.
    expected.insert(expected.end(), kBuiltInIDs.begin(), kBuiltInIDs.end());
    std::vector<std::string> taken = TemplateIDs(*store);
    // Both lists are sorted because this test is about which templates were taken, not their
    // order.
    std::sort(expected.begin(), expected.end());
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(taken, expected);
    const std::vector<std::string> kept = KeptCopies(folder.Path(), c.File);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadWhole(kept[0]), c.Damaged);
    EXPECT_TRUE(ReadWhole(fileName).starts_with("MSH|")) << "made afresh";
    std::vector<std::string> lines;
    for (const TLoggedCall& call : FLog->Calls())
      if (call.Level == 1) lines.push_back(call.Value);
    // One damaged file must give exactly one line of level 1, and that line names both the kept
    // copy and the original, each in quotes, so that a reader of the log can find them.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"" + kept[0] + "\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\"" + fileName + "\""), std::string::npos) << lines[0];
  }
}

TEST_F(ReportTemplatesTest, ASecondDamagedFileNeverOverwritesTheFirstKeptCopy) {
  FData.Write(kReportTemplatesFile, "first damage");
  NewStore()->Load(false);
  // The first load has already made a good file under this name. Overwriting it makes a second
  // round of damage in the same folder, so the second copy needs a name other than the first
  // one's.
  FData.Write(kReportTemplatesFile, "second damage");
  NewStore()->Load(false);
  std::vector<std::string> copies;
  for (const std::string& kept : KeptCopies(FData.Path(), kReportTemplatesFile))
    copies.push_back(ReadWhole(kept));
  std::sort(copies.begin(), copies.end());
  EXPECT_EQ(copies, (std::vector<std::string>{"first damage", "second damage"}));
}

// The byte sweep of each of the three files, from small valid ones the store wrote: whatever a
// cut, a flipped byte or a stray escape did to one of them, the load, one template and one
// linked header/footer added, the save and a second load end normally, the additions read back,
// and every item the damaged file still holds whole is in the saved file or the copy kept
// beside; a file taken without a copy kept is saved with every item it held.
TEST_F(ReportTemplatesTest, EveryDamageOfAFileKeepsEveryWholeItemAndTheNextOnes) {
  // Small files the store takes as they stand: a short header, the built-in letters by their
  // identifiers alone, one user template, two header/footers and one link.
  const std::string header = "MSH|^~\\&|HALYARD|HOMEAF||||||P|2.3.1\r";
  std::string templates = header;
  // The text is left empty: a built-in template is recognised by its identifier, so these short
  // segments are enough to keep the load from making its own.
  for (const std::string& id : kBuiltInIDs) templates += "ZRT|" + id + "^^GUID\r";
  templates += "ZRT|U1^User^GUID||||||Mine\r";
  const std::map<std::string, std::string> valid = {
      {kReportTemplatesFile, templates},
      {kReportHeaderFooterFile, header + "ZHF|HF-1^First^GUID\rZHF|HF-2^Second^GUID||||||||Two\r"},
      {kReportLinkingFile, header + "ZRS|||HF-1^First^GUID|T1^T^GUID|P1^Smith\r"},
  };
  {
    // They are valid: taken whole and not written back.
    for (const auto& [name, content] : valid) FData.Write(name, content);
    // Were one of these files incomplete, the load would write it back or set it aside, and the
    // sweep below would then start from something the store does not accept.
    NewStore()->Load(false);
    for (const auto& [name, content] : valid)
      EXPECT_EQ(ReadWhole(File(name.c_str())), content) << name;
  }
  // The header is no item: the store writes one of its own when it makes a file afresh, so a
  // changed MSH is no loss.
  const auto isItem = [](std::string_view line) {
    return !line.empty() && !line.starts_with("MSH|");
  };
  for (const auto& sweptFile : valid) {
    const std::string& swept = sweptFile.first;
    const std::string& bytes = sweptFile.second;
    SCOPED_TRACE(swept);
    // The variants share just this counter and texts that are only read, and each works in its own
    // folder. Being atomic, the counter stays right if variants run on several threads.
    std::atomic<int> setAside{0};
    ForEachVariant(ByteSweepVariants(bytes, ER7Alphabet()), [&](const TByteVariant& variant) {
      ScopedFolder folder("halyard-templates");
      // Only the swept file is damaged. The other two stay valid, so whatever goes wrong comes
      // from that one.
      for (const auto& [name, content] : valid)
        folder.Write(name, name == swept ? variant.Bytes : content);
      try {
        auto store = MakeRef<TReportTemplates>(folder.Path());
        store->Load(false);
        store->AddTemplate(NewTemplate("ADDED"));
        store->AddHeaderFooter(NewHeaderFooter("HF-ADDED", "Added"), Provider("PA"),
                               TemplateCE("TA"));
        store->Save();
        auto reread = MakeRef<TReportTemplates>(folder.Path());
        reread->Load(false);
        TRef<IZRT> found;
        EXPECT_TRUE(reread->ZRTByID(TemplateCE("ADDED"), found));
        EXPECT_EQ(HeaderFooterName(reread->GetLinkedHeaderFooter(Provider("PA"), TemplateCE("TA"))),
                  "Added");
      } catch (const std::exception& e) {
        // An exception is reported as a failure of this one variant. The return leaves the lambda,
        // not the test, so the sweep can go on.
        ADD_FAILURE() << "raised " << e.what();
        return;
      }
      const std::string saved = ReadWhole(folder.File(swept));
      std::vector<std::string> kept;
      for (const std::string& copy : KeptCopies(folder.Path(), swept))
        kept.push_back(ReadWhole(copy));
      // The search for losses has two steps: first the whole items not in the saved file, then
      // those of them not in a kept copy either. An item counts as lost only if it is missing from
      // both.
      const std::vector<std::string> lost =
          LostRecords(WholeRecords(bytes, variant.Bytes, '\r', isItem), {}, {saved}, '\r');
      const std::vector<std::string> lostBesides = LostRecords(lost, {}, kept, '\r');
      // front() would be undefined on an empty list, but the macro evaluates the message only when
      // the check fails, and then there is an element.
      EXPECT_TRUE(lostBesides.empty()) << "lost " << lostBesides.front();
      if (!kept.empty()) {
        ++setAside;
        EXPECT_EQ(kept, std::vector<std::string>{variant.Bytes}) << "one copy, byte for byte";
        return;
      }
      // No copy was kept, so the rule is stricter. The damaged file is compared with itself as the
      // source, so an item that the damage changed but left readable, such as one with another
      // identifier, must be saved too.
      const std::vector<std::string> dropped =
          LostRecords(WholeRecords(variant.Bytes, variant.Bytes, '\r', isItem), {}, {saved}, '\r');
      EXPECT_TRUE(dropped.empty()) << "dropped without a copy: " << dropped.front();
    });
    // If no variant led to a kept copy, the checks on copies above would have passed without being
    // run.
    EXPECT_GT(setAside.load(), 0);
  }
}

TEST_F(ReportTemplatesTest, TwoStoresSavingInTurnKeepEachOthersEdits) {
  auto first = NewStore();
  auto second = NewStore();
  first->Load(false);
  // Both stores hold the same five templates from here on, and neither sees the other's edits
  // until it saves.
  second->Load(false);
  first->AddTemplate(NewTemplate("FIRST"));
  // The inner call adds the header/footer without links and returns it, and the outer one makes it
  // the provider's default.
  first->SetProviderHeaderFooter(
      Provider("P1"), first->AddHeaderFooter(NewHeaderFooter("HF-A", "A"), nullptr, nullptr));
  first->Save();
  second->AddTemplate(NewTemplate("SECOND"));
  second->DeleteTemplate(1);  // the histology report
  // The identifier stays the same, so this is an edit in place and only the notes can show which
  // version won.
  second->SetTemplate(0, NewTemplate(kSpecialistLetterTemplateID));
  second->Save();
  EXPECT_EQ(HeaderFooterName(second->GetProviderHeaderFooter(Provider("P1"))), "A")
      << "a save takes in the other store's edits";

  auto reread = NewStore();
  reread->Load(false);
  const std::vector<std::string> ids = TemplateIDs(*reread);
  // The second save keeps FIRST, which it found in the file, and puts its own SECOND after it. The
  // deleted histology report is last because the load of `reread` makes a missing built-in again
  // and appends it; had the merge brought it back, it would stand at index 1.
  EXPECT_EQ(ids, (std::vector<std::string>{kSpecialistLetterTemplateID,
                                           kLetterWithPastHistoryTemplateID,
                                           kPatientLetterTemplateID, kMedicalCertificateTemplateID,
                                           "FIRST", "SECOND", kHistologyReportTemplateID}));
  EXPECT_EQ(reread->GetTemplate(0)->getNotes(), std::string("made by ") +
                                                    kSpecialistLetterTemplateID);
  EXPECT_EQ(HeaderFooterName(reread->GetProviderHeaderFooter(Provider("P1"))), "A");
}

// Run as a child process by the test below: one store adds the template the environment names.
TEST_F(ReportTemplatesTest, ChildProcessAddsOneTemplate) {
  const char* folder = std::getenv(kChildFolderVariable);
  const char* id = std::getenv(kChildIDVariable);
  if (!folder || !id) GTEST_SKIP() << "runs as the child of ProcessesEditingAtOnceLoseNothing";
  // The store works on the parent's folder from the environment, not on the FData this child's own
  // fixture sets up.
  auto store = MakeRef<TReportTemplates>(folder);
  store->Load(false);
  store->AddTemplate(NewTemplate(id));
  store->Save();
}

TEST_F(ReportTemplatesTest, ProcessesEditingAtOnceLoseNothing) {
  auto parent = NewStore();
  // The parent loads before any child starts, so its later save has to merge three templates it
  // has not seen. It also means the files already exist when the children open them.
  parent->Load(false);
  std::vector<std::unique_ptr<TChildProcess>> children;
  const std::vector<std::string> childIDs = {"CHILD-1", "CHILD-2", "CHILD-3"};
  for (const std::string& id : childIDs) {
    TSpawnRequest request;
    // On Linux this link leads to the running test program, which is started again with a filter
    // that lets just the child test run.
    request.Arguments = {fs::read_symlink("/proc/self/exe").string(),
                         "--gtest_filter=ReportTemplatesTest.ChildProcessAddsOneTemplate"};
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) environment.push_back(*variable);
    environment.push_back(std::string(kChildFolderVariable) + "=" + FData.Path());
    environment.push_back(std::string(kChildIDVariable) + "=" + id);
    request.Environment = environment;
    request.Capture = true;
    // All three are started before the first wait, so that their loads and saves can overlap.
    children.push_back(std::make_unique<TChildProcess>(request));
  }
  for (auto& child : children) {
    ASSERT_EQ(child->Wait(60000), TWaitOutcome::Ended);
    // A failed check in the child makes its exit code non-zero, and its captured output is then
    // shown here.
    EXPECT_EQ(child->ExitCode(), 0) << child->Output();
  }
  parent->AddTemplate(NewTemplate("PARENT"));
  parent->Save();
  auto reread = NewStore();
  reread->Load(false);
  std::vector<std::string> ids = TemplateIDs(*reread);
  // Nine are five built-in ones, three from the children and one from the parent. The children may
  // finish in any order, so the new ones are searched for and not compared by position.
  EXPECT_EQ(ids.size(), 9u);
  for (const char* id : {"CHILD-1", "CHILD-2", "CHILD-3", "PARENT"})
    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
}

TEST_F(ReportTemplatesTest, TheProcessWideStoreUsesTheDataFolder) {
  // Releasing first lets the next call make a store over this test's folder instead of reusing one
  // made earlier. The release at the end keeps this one from outliving the folder.
  ReleaseReportTemplates();
  TRef<IReportTemplates> store = ReportTemplates();
  EXPECT_EQ(store, ReportTemplates());
  // Nobody called Load on this store, and the template is null, so the look-up has to load the
  // files and fall through to the overall default.
  EXPECT_TRUE(store->FindHeaderFooter(Provider("P1"), nullptr)) << "loads on its own first";
  EXPECT_EQ(store->TemplateCount(), 5);
  EXPECT_TRUE(fs::exists(File(kReportTemplatesFile)));
  ReleaseReportTemplates();
}

}  // namespace
}  // namespace halyard
