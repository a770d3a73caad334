// The ADL archetype folder: the cache by identifier, files and folders, and the fetch from the
// archetype server (a loopback server started by each test).
#include "archetype/adl/ADLManager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "archetype/ArchetypeTestSupport.h"
#include "archetype/adl/ADLParse.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "support/net/FakeHttpServer.h"

namespace halyard::adl {
namespace {

using testnet::TFakeHttpServer;
using testnet::THttpReply;

// Stands for the ADL reader: "archetype <identifier>" on the first line gives an archetype of
// that identifier, anything else raises. Counts the texts it was given.
struct TFakeReader {
  // Counts failed texts as well, since it is raised before the text is checked. The tests use it
  // to tell a cached file from one that was parsed again.
  int Calls = 0;
  // The returned function keeps a pointer to this reader, so the reader has to outlive the
  // manager. The tests declare it first for that reason.
  TADLTextParser Parser() {
    return [this](const std::string& text) -> TRef<IArchetype> {
      ++Calls;
      if (!text.starts_with("archetype ")) throw Exception("syntax error Line:1 Col: 1 Token: x");
      const std::size_t end = text.find_first_of("\r\n");
      // The identifier starts at 10, the length of "archetype ". For "archetype good.v1" with a
      // line feed, end is 17 and 7 characters are taken. Without a line end, npos takes the rest
      // of the text.
      return MakeRef<TEHRArchetype>(text.substr(10, end == std::string::npos ? end : end - 10));
    };
  }
};

TRef<IArchetype> Archetype(const std::string& id) { return MakeRef<TEHRArchetype>(id); }

// Gives the message of the exception, or a text in parentheses that none of the expected messages
// equals, so an action that wrongly succeeds shows up in the comparison.
std::string RaisedBy(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(nothing raised)";
}

void WriteFile(const std::string& path, const std::string& text) {
  // Binary mode keeps the line ends as written on each platform. The stream is a temporary, so the
  // file is closed at the end of the statement and can be read at once.
  std::ofstream(path, std::ios::binary) << text;
}

TEST(ADLManagerTest, TheCacheKeepsTheNewestTwentyAndRefusesDuplicatesInAnyCase) {
  TFakeReader reader;
  TADLManager manager(reader.Parser());
  EXPECT_EQ(manager.MaxCacheSize(), 20);
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(manager.AddArchetype(Archetype("a.v" + std::to_string(i)), ""), i);
  // The twenty-first entry pushes out the oldest, a.v0. The others move down by one, which gives
  // the new entry index 19 and not 20.
  EXPECT_EQ(manager.AddArchetype(Archetype("a.v20"), "twenty.adl"), 19);
  EXPECT_EQ(manager.Count(), 20);
  EXPECT_EQ(manager.Indexof("a.v0"), -1);
  EXPECT_EQ(manager.GetItems(0).Archetype->ArchetypeID(), "a.v1");
  EXPECT_EQ(manager.GetItems(19).Filename, "twenty.adl");

  TRef<IArchetype> second = Archetype("A.V5");
  const TRef<IArchetype> first = manager.GetItems(manager.Indexof("a.v5")).Archetype;
  // A.V5 equals the cached a.v5 but for case, so the index of the old entry comes back: 4, since
  // it moved down when a.v0 went. The archetype already held stays in place and the new one is not
  // stored.
  EXPECT_EQ(manager.AddArchetype(second, "other.adl"), 4);
  EXPECT_EQ(manager.Count(), 20);
  EXPECT_EQ(manager.GetItems(4).Archetype.get(), first.get());
  EXPECT_EQ(manager.Indexof("A.v5"), 4);

  // A smaller size trims at the next addition, oldest first.
  manager.SetMaxCacheSize(3);
  EXPECT_EQ(manager.Count(), 20);
  // Until this call the cache still holds 20. The addition makes it 21 and trims it to 3, leaving
  // a.v19, a.v20 and b.v1, so the new entry has index 2.
  EXPECT_EQ(manager.AddArchetype(Archetype("b.v1"), ""), 2);
  EXPECT_EQ(manager.Count(), 3);
  EXPECT_EQ(manager.GetItems(0).Archetype->ArchetypeID(), "a.v19");
  manager.Delete(0);
  EXPECT_EQ(manager.Indexof("a.v20"), 0);
  EXPECT_EQ(RaisedBy([&] { manager.Delete(5); }), "List index out of bounds (5)");
  manager.Clear();
  EXPECT_EQ(manager.Count(), 0);
  // Archetypes handed over ready-made do not pass through the parser.
  EXPECT_EQ(reader.Calls, 0);
}

TEST(ADLManagerTest, ACachedArchetypeIsFoundWithoutFetchingAndItsUseCounted) {
  TFakeReader reader;
  TADLManager manager(reader.Parser());
  const TRef<IArchetype> kept = Archetype("openEHR-EHR-OBSERVATION.bp.v1");
  manager.AddArchetype(kept, "bp.adl");
  TRef<IArchetype> found;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(manager.ArchetypebyID("openehr-ehr-observation.BP.v1", found));
    EXPECT_EQ(found.get(), kept.get());
  }
  // The count rises by one with each lookup that finds the entry. Adding it did not count.
  EXPECT_EQ(manager.GetItems(0).UseageCount(), 2);
  // No server is set, so anything not cached fails without a request.
  EXPECT_EQ(RaisedBy([&] { manager.ArchetypebyID("other.v1", found); }),
            "No archetype server address is set");
  // The variable held the cached archetype from the loop above. A failed lookup empties it, so a
  // caller is not left with an earlier result.
  EXPECT_FALSE(found);
  EXPECT_EQ(manager.Count(), 1);
}

TEST(ADLManagerTest, FilesAreParsedOnceByNameAndAFolderSkipsWhatFails) {
  // Captures the log for the checks below, so it must exist before ReadFolder runs.
  TScopedLogFramework framework;
  ScopedFolder folder("adlfolder");
  WriteFile(folder.File("one.adl"), "archetype first.v1\r\n");
  WriteFile(folder.File("Two.ADL"), "archetype second.v1\n");
  WriteFile(folder.File("broken.adl"), "not adl at all");
  WriteFile(folder.File("notes.txt"), "archetype third.v1");
  TFakeReader reader;
  TADLManager manager(reader.Parser());
  TStringList list;
  // An old value under the same name shows that the folder's result replaces it and does not add a
  // second entry.
  list.SetValue("one.adl", "stale");
  // The result counts the files ending in .adl in any case, including the broken one, so it is 3
  // while the list and the cache receive 2. The .txt file is left out despite its valid text.
  EXPECT_EQ(manager.ReadFolder(folder.Path(), list), 3);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Values("one.adl"), "first.v1");
  EXPECT_EQ(list.Values("Two.ADL"), "second.v1");
  EXPECT_EQ(manager.Count(), 2);
  // The entry carries the bare file name and not its path. This is what lets the lookups below
  // find it by either.
  EXPECT_EQ(manager.GetItems(0).Filename, "one.adl");
  const auto logged = framework.Log().CallsWith(2, "Error loading archetype");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].Value, "broken.adl");
  EXPECT_EQ(framework.Log().CallsWith(llError, "TADLManager.ReadFolder").size(), 1u);

  // Asked again by name or by path, a loaded file is not read again.
  const int calls = reader.Calls;
  EXPECT_EQ(manager.LoadADLFile(folder.File("one.adl"))->ArchetypeID(), "first.v1");
  EXPECT_EQ(manager.LoadADLFile("ONE.adl")->ArchetypeID(), "first.v1");
  EXPECT_EQ(manager.ReadFolder(folder.Path() + "/", list), 3);
  // A file that failed was not cached, so it is parsed again each time the folder is read. The two
  // good ones are not.
  EXPECT_EQ(reader.Calls, calls + 1);  // only the broken file again

  EXPECT_EQ(RaisedBy([&] { manager.LoadADLFile(folder.File("missing.adl")); }),
            "Cannot open file \"" + folder.File("missing.adl") + "\"");
  // A folder that does not exist gives 0 without raising, whereas a blank folder name raises.
  EXPECT_EQ(manager.ReadFolder(folder.File("absent"), list), 0);
  EXPECT_NE(RaisedBy([&] { manager.ReadFolder(" ", list); }), "(nothing raised)");
  EXPECT_EQ(manager.Count(), 2);
}

TEST(ADLManagerTest, FetchesAreCheckedBeforeAndAfterTheRequestAndCacheOnlySuccess) {
  TFakeHttpServer server;
  server.On("GET", "/repo/adl/good.v1.adl", {THttpReply::Text(200, "OK", "archetype Good.V1\n")});
  server.On("GET", "/repo/adl/missing.v1.adl",
            {THttpReply::Text(404, "Not Found", "archetype missing.v1\n")});
  // A well-formed archetype under the wrong identifier. The request succeeds and the text parses,
  // so this is caught only by comparing identifiers afterwards.
  server.On("GET", "/repo/adl/swapped.v1.adl",
            {THttpReply::Text(200, "OK", "archetype other.v1\n")});
  server.On("GET", "/repo/adl/page.v1.adl", {THttpReply::Text(200, "OK", "<html></html>")});
  // The filler alone has the size of the limit, so with the first line the answer is just over it.
  server.On("GET", "/repo/adl/huge.v1.adl",
            {THttpReply::Text(200, "OK", "archetype huge.v1\n" +
                                             std::string(kMaxADLDownloadBytes, '-'))});
  TFakeReader reader;
  TADLManager manager(reader.Parser());
  // The address ends in a slash, yet the path asked for is /repo/adl/good.v1.adl without a doubled
  // one. The setting test below gives an address without the slash.
  manager.SetServerURL(server.Url("/repo/"));

  TRef<IArchetype> found;
  ASSERT_TRUE(manager.ArchetypebyID("good.v1", found));
  // The answer names itself Good.V1 where good.v1 was asked for. The comparison ignores case, and
  // the spelling in the archetype is the one used for the cached file name.
  EXPECT_EQ(found->ArchetypeID(), "Good.V1");
  ASSERT_EQ(manager.Count(), 1);
  EXPECT_EQ(manager.GetItems(0).Filename, "Good.V1.adl");
  ASSERT_TRUE(manager.ArchetypebyID("good.v1", found));
  EXPECT_EQ(server.Requests().size(), 1u);

  struct Case {
    std::string Id;
    std::string Message;
  };
  // The first four fail after a request: by status, by identifier, by syntax and by size. The rest
  // are refused for their form, among them 256 characters, one more than the 255 accepted at the
  // end of this test.
  const Case cases[] = {
      {"missing.v1", "Archetype server answered 404 for \"missing.v1\""},
      {"swapped.v1", "Archetype server answered \"other.v1\" for \"swapped.v1\""},
      {"page.v1", "syntax error Line:1 Col: 1 Token: x"},
      {"huge.v1", "Response too large (more than 4194304 bytes)"},
      {"../secret", "Invalid archetype identifier \"../secret\""},
      {"a/b", "Invalid archetype identifier \"a/b\""},
      {".hidden", "Invalid archetype identifier \".hidden\""},
      {"a b", "Invalid archetype identifier \"a b\""},
      {"", "Invalid archetype identifier \"\""},
      {std::string(256, 'a'), "Invalid archetype identifier \"" + std::string(256, 'a') + "\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RaisedBy([&] { manager.ArchetypebyID(c.Id, found); }), c.Message) << c.Id;
    EXPECT_FALSE(found) << c.Id;
  }
  // Only good.v1 is in the cache, so none of the failures left an entry behind.
  EXPECT_EQ(manager.Count(), 1);
  // The bad identifiers sent nothing.
  EXPECT_EQ(server.Requests().size(), 5u);

  for (const std::string& id : {std::string("CEN-OrderHubConsent.v1"),
                                std::string("openEHR-EHR-OBSERVATION.bp.v1"), std::string(255, 'a')})
    EXPECT_TRUE(IsSafeArchetypeID(id)) << id;
}

TEST(ADLManagerTest, OnlyHttpsOrALoopbackHostIsAsked) {
  // Plain http is refused for a host that is not loopback, and ftp is refused even for a loopback
  // address. The fake server in the tests around this one shows that http to loopback is accepted.
  for (const char* base : {"http://example.org/repo", "ftp://127.0.0.1/", "file:///tmp"}) {
    EXPECT_EQ(RaisedBy([&] { FetchArchetypeADL(base, "good.v1"); }),
              std::string("The archetype server address \"") + base + "\" must be https")
        << base;
  }
}

// The program's folder asks the server of the "ADL_SERVER_URL" setting, read at the fetch; an
// archetype that names another one reaches the folder once the library is registered.
class ADLServerSettingTest : public ArchetypeTest {};

TEST_F(ADLServerSettingTest, TheFolderFetchesFromTheSetting) {
  TFakeHttpServer server;
  // The first adl belongs to the address in the setting and the second is the folder that the
  // fetch adds before the file name.
  server.On("GET", "/adl/adl/setting.v1.adl",
            {THttpReply::Text(200, "OK",
                              "archetype setting.v1\nconcept [at0000]\ndefinition\n"
                              "  E[at0000] matches {*}\nontology\n")});
  TRef<IArchetype> found;
  // This manager is shared by the whole test program, so entries of other tests are removed first.
  // The last line clears it again for those that follow.
  GlobalADLManager().Clear();
  TRef<IArchetype> host = ParseADL12(
      "archetype host.v1\nconcept [at0000]\ndefinition\n  E[at0000] matches {*}\nontology\n");
  EXPECT_EQ(RaisedBy([&] { GlobalADLManager().ArchetypebyID("setting.v1", found); }),
            "No archetype server address is set");
  // The same failure seen through an archetype gives the general message that the other one could
  // not be located. The reason appears only when the manager is asked directly.
  EXPECT_EQ(RaisedBy([&] { host->LoadArchetypeFromString("setting.v1"); }),
            "The Archetype \"setting.v1\" could not be located");
  // The manager has already failed once without an address. The next fetch succeeds with no
  // further call, because the setting is read at that moment.
  Setting("ADL_SERVER_URL", server.Url("/adl"));
  TRef<IArchetype> used = host->LoadArchetypeFromString("setting.v1");
  ASSERT_TRUE(used);
  EXPECT_EQ(used->ArchetypeID(), "setting.v1");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(GlobalADLManager().Indexof("setting.v1"), 0);
  GlobalADLManager().Clear();
}

}  // namespace
}  // namespace halyard::adl
