// The value-set model against a scripted server connection: loading from the names lines, the
// built-in sets, the pick-list cache, new and copied values with their keys, saving, renaming,
// the accessor (one model, also when two threads ask at once) and its shut-down procedure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "core/ebFrame.h"
#include "hl7client/HL7ClientFixture.h"
#include "hl7client/MFNTestSupport.h"
#include "hl7client/MFQTestSupport.h"
#include "hl7client/masterfiles/HL7MFNCreate.h"
#include "hl7client/masterfiles/ebValueSet.h"
#include "hl7client/masterfiles/ebValueSetModel.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// A reply of `rows` (RDT lines without their carriage returns).
std::string RowsReply(std::initializer_list<const char*> rows) {
  // With no rows this is still a complete accepted reply, MSH plus MSA|AA, so RowsReply({}) plays
  // a server that knows no sets or no values.
  std::string reply = std::string(mfqtest::kReplyMSH) + "MSA|AA\r";
  for (const char* row : rows) reply += std::string("RDT|") + row + "\r";
  return reply;
}

// Each test scripts Main, the fake connection: queued replies and failures are used up in the
// order they were queued, and requests beyond them get DefaultReply. Tests either build a
// TebValueSetModel of their own or go through GetValueSetModel(), whose model is shared and has to
// be freed between tests.
class TebValueSetModelTest : public THL7ClientTest {
 protected:
  void SetUp() override {
    RegisterValueSetModel();  // before the framework starts, as the program does
    THL7ClientTest::SetUp();
    // The fallback answers queries with an empty list and also lets updates pass, which is why the
    // saving tests queue nothing for their successful saves.
    Main->DefaultReply = RowsReply({});
  }
  void TearDown() override {
    // A model left by GetValueSetModel() would answer the next test without sending a names query
    // and upset its request counts. The call also runs after tests that never used the accessor,
    // so it has to cope with no model being there.
    FreeValueSetModel();
    THL7ClientTest::TearDown();
  }
  // Queues the names reply, then one reply per value-set query.
  void Script(std::initializer_list<const char*> names,
              std::initializer_list<std::string> valueReplies = {}) {
    // The order follows the constructor's requests: first the names query, then one value-set
    // query per names line. Script must therefore run before the model is built. A names line
    // without a queued value reply gets DefaultReply and so an empty list.
    Main->QueueReply(RowsReply(names));
    for (const std::string& reply : valueReplies) Main->QueueReply(reply);
  }
  // The sent requests from `from` on, taken apart.
  std::vector<TER7Fields> Sent(std::size_t from = 0) {
    // Pass the request count taken before an action to see only what that action sent. A `from` at
    // or past the end gives an empty vector.
    std::vector<TER7Fields> sent;
    const std::vector<TFakeHL7Request> requests = Main->Requests();
    for (std::size_t index = from; index < requests.size(); ++index)
      sent.emplace_back(requests[index].Body);
    return sent;
  }
  // The cast is to a reference, so a log of another type throws std::bad_cast here instead of
  // handing out a null pointer.
  TLinesLog& Log() { return dynamic_cast<TLinesLog&>(*RunningTestFramework().FLog); }
};

// Neighbouring names lines with the same set name become one set with one provider list per line.
// The two LOCATIONS lines give one set with two lists, the EQUIPMENT line a second set.
TEST_F(TebValueSetModelTest, NamesLinesMakeSetsAndProviderLists) {
  Script({"LOCATIONS|default", "LOCATIONS|12345", "EQUIPMENT|default"},
         {RowsReply({"LOCATIONS|1|0|Room 1|PL"}), RowsReply({"LOCATIONS|2|0|Room 2|PL|12345"}),
          RowsReply({})});
  TebValueSetModel model(true);
  const std::vector<TER7Fields> sent = Sent();
  ASSERT_EQ(sent.size(), 4u) << "one names query and three value-set queries";
  EXPECT_EQ(sent[0].Field(1, 10), "VALUESET_NAMES");
  const std::pair<const char*, const char*> asked[] = {
      {"LOCATIONS", "default"}, {"LOCATIONS", "12345"}, {"EQUIPMENT", "default"}};
  // Request 0 is the names query, so the query for names line n is request n + 1.
  for (std::size_t query = 0; query < 3; ++query) {
    EXPECT_EQ(sent[query + 1].Field(1, 11), asked[query].first);
    EXPECT_EQ(sent[query + 1].Field(1, 8), asked[query].second);
  }
  // Two sets come from the names lines and six built-in ones are added behind them. LOCATIONS and
  // EQUIPMENT are built in as well, but are not added a second time.
  ASSERT_EQ(model.ValueSetCount(), 8);
  EXPECT_EQ(model.ValueSet(0).Name(), "LOCATIONS");
  EXPECT_EQ(model.ValueSet(0).ProviderCount(), 2);
  EXPECT_EQ(model.ValueSet(0).Provider(1).XCNID(), "12345");
  // The provider "default" stands for the shared list, so its owner ID is empty, while list 1
  // keeps "12345".
  EXPECT_EQ(model.ValueSet(0).Provider(0).XCNID(), "");
  EXPECT_EQ(model.ValueSet(0).DataType(), "PL") << "from the first list's first value";
  EXPECT_EQ(model.ValueSet(0).Provider(0).Value(0)->GetSavedDesc(), "Room 1");
  EXPECT_EQ(model.ValueSet(1).Name(), "EQUIPMENT");
  // The built-in sets the server did not name follow its own sets, starting at index 2, and have
  // no provider lists yet.
  const char* others[] = {"APPOINTMENT OPTIONS", "ENTERED BY", "PROCEDURES",
                          "SCHEDULED GENERAL RESOURCES", "SCHEDULED LOCATIONS",
                          "SCHEDULED SERVICES"};
  for (int index = 0; index < 6; ++index) {
    EXPECT_EQ(model.ValueSet(index + 2).Name(), others[index]);
    EXPECT_EQ(model.ValueSet(index + 2).ProviderCount(), 0);
  }
  EXPECT_FALSE(model.HasChanged());
}

// Only neighbouring lines are joined. The second "A" comes after "B", so it opens a set of its own
// instead of adding p2 to the first one.
TEST_F(TebValueSetModelTest, ANameThatComesBackLaterStartsAnotherSet) {
  Script({"A|p1", "B|p1", "A|p2"});
  TebValueSetModel model(true);
  // Three sets from the names lines plus all eight built-in ones, as neither A nor B is among
  // those.
  ASSERT_EQ(model.ValueSetCount(), 11);
  // The lookup ignores case and returns the first match, so the second "A" can be reached by index
  // but not by name.
  EXPECT_EQ(model.ValueSetByName("a"), &model.ValueSet(0));
  EXPECT_EQ(model.ValueSet(2).Name(), "A");
  ASSERT_EQ(model.ValueSet(2).ProviderCount(), 1);
  EXPECT_EQ(model.ValueSet(2).Provider(0).ID(), "p2");
  EXPECT_FALSE(model.ValueSet(0).CanChangeType());
}

// Names lines with an empty set name must neither make a set nor cause a value-set query. What
// remains are the eight built-in sets with their own data types and labels.
TEST_F(TebValueSetModelTest, AServerWithoutSetsGivesTheBuiltInSets) {
  Script({"|p0", "|p1"});
  TebValueSetModel model(true);
  ASSERT_EQ(model.ValueSetCount(), 8);
  EXPECT_EQ(Sent().size(), 1u) << "the lines without a set name load nothing";
  EXPECT_EQ(Log().CallsWith(2, kEmptySetNameSkipped).size(), 2u)
      << "each line before any named line is dropped and said so";
  TebValueSetList* options = model.ValueSetByName("Appointment Options");
  ASSERT_TRUE(options);
  EXPECT_EQ(options->DataType(), "CE");
  EXPECT_EQ(options->Value1Label(), "Print (Y/N)");
  EXPECT_EQ(options->Value2Label(), "Color");
  EXPECT_TRUE(model.ValueSetByName("SCHEDULED LOCATIONS")->IsScheduleList());
  EXPECT_EQ(model.ValueSetByName("ENTERED BY")->DataType(), "XCN");
}

TEST_F(TebValueSetModelTest, PickListsAreAskedOncePerKey) {
  // With `false` the constructor asks the server nothing, so the first request counted below is
  // the pick list's own.
  TebValueSetModel model(false);
  Main->QueueReply(RowsReply({"PROCEDURES|3|0|Dressing|CE"}));
  const TebValueSetItems& first = model.GetSingleValueSet("Procedures", "default");
  const TebValueSetItems& second = model.GetSingleValueSet("PROCEDURES", "DEFAULT");
  // Comparing addresses shows that the second call returned the cached list itself and not an
  // equal copy. Set name and provider are both matched without regard to case.
  EXPECT_EQ(&first, &second);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(Main->Requests().size(), 1u);
  // Nothing is queued for this key, so DefaultReply answers with no rows.
  const TebValueSetItems& empty = model.GetSingleValueSet("EQUIPMENT", "12345");
  EXPECT_TRUE(empty.empty());
  model.GetSingleValueSet("equipment", "12345");
  EXPECT_EQ(Main->Requests().size(), 2u) << "an empty answer is kept too";
  // Adding a set clears the cache.
  model.AddValueSet("Extra", "CE");
  // The lists fetched earlier are not read after this point, because the cache that held them has
  // been cleared.
  model.GetSingleValueSet("PROCEDURES", "default");
  EXPECT_EQ(Main->Requests().size(), 3u);
}

TEST_F(TebValueSetModelTest, NewValuesTakeTheNextKeyAndTheirListsOwner) {
  TebValueSetModel none(false);
  // A model without values starts counting at key 1.
  EXPECT_EQ(none.AddNewValueToProvider("EQUIPMENT", "default", "Trolley", "CE")->GetPrimaryKey(),
            1);

  Script({"PROCEDURES|default", "PROCEDURES|12345"},
         {RowsReply({"PROCEDURES|3|0|Dressing|CE", "PROCEDURES|7|0|Suture|CE"}),
          RowsReply({"PROCEDURES|5|0|Plaster|CE|12345"})});
  TebValueSetModel model(true);
  // The highest key present is 7, in the default list, so the new value gets 8. Looking only at
  // the list of 12345, whose one key is 5, would give 6 and leave room for a clash later.
  TRef<IebValueSet> added = model.AddNewValueToProvider("Procedures", "12345", "Biopsy", "CE");
  EXPECT_EQ(added->GetPrimaryKey(), 8);
  EXPECT_EQ(added->GetID(), "12345");
  EXPECT_EQ(added->GetValueSetName(), "PROCEDURES");
  EXPECT_EQ(added->GetStatus(), vsAdded);
  // A new value has no saved description yet and carries a unique placeholder: 38 characters is
  // the length of a GUID in braces, 32 hex digits, 4 hyphens and 2 braces.
  EXPECT_EQ(added->GetSavedDesc().size(), 38u);
  EXPECT_EQ(added->GetSavedDesc().front(), '{');
  EXPECT_TRUE(model.HasChanged());
  TRef<IebValueSet> shared = model.AddNewValueToProvider("PROCEDURES", "default", "Gauze", "CE");
  // A value added to the default list gets an empty owner, the same form in which shared values
  // arrive from the server.
  EXPECT_EQ(shared->GetID(), "");
  EXPECT_EQ(shared->GetPrimaryKey(), 9);
  EXPECT_EQ(model.AddNewValueToProvider("PROCEDURES", "default", "DRESSING", "CE")->GetPrimaryKey(),
            3)
      << "a description in another case finds the value there";
  TebProviderValues& defaults = *model.ValueSetByName("PROCEDURES")->ProviderByID("DEFAULT");
  // Dressing, Suture and Gauze. A fourth value would mean that "DRESSING" had been added as a
  // duplicate.
  EXPECT_EQ(defaults.Count(), 3);
  EXPECT_FALSE(defaults.ValueBySavedDesc(""));
  EXPECT_EQ(Main->Requests().size(), 3u) << "nothing is sent before a save";
}

TEST_F(TebValueSetModelTest, AnExistingValueIsCopiedOverItsNamesakeOrAddedAsAClone) {
  Script({"EQUIPMENT|default"}, {RowsReply({"EQUIPMENT|4|2|Trolley|CE||small"})});
  TebValueSetModel model(true);
  TRef<TebValueSet> source = TebValueSet::CreateForRDT(nullptr);
  // The source differs from the loaded Trolley in set, key, update number, type and owner. Its
  // description differs only in case, so it still counts as the namesake, and "large" is the
  // content that should come across.
  for (const auto& [column, text] : std::vector<std::pair<int, std::string>>{
           {0, "OTHER"}, {1, "40"}, {2, "9"}, {3, "trolley"}, {4, "XCN"}, {5, "p9"}, {6, "large"}})
    source->SetFieldValue(column, text);
  // The value already in the list is updated in place: it takes the content but keeps its key 4,
  // update number 2, set name and type, and is marked edited for the next save.
  TRef<IebValueSet> target = model.AddExistingValueToProvider("EQUIPMENT", "default", source);
  EXPECT_EQ(target->GetValue1(), "large");
  EXPECT_EQ(target->GetPrimaryKey(), 4);
  EXPECT_EQ(target->GetUpdateNumber(), 2);
  EXPECT_EQ(target->GetValueSetName(), "EQUIPMENT");
  EXPECT_EQ(target->GetDataType(), "CE");
  EXPECT_EQ(target->GetStatus(), vsEdited);

  // No set named DEVICES exists, so it is made on the way and takes its data type, XCN, from the
  // source.
  TRef<IebValueSet> clone = model.AddExistingValueToProvider("DEVICES", "12345", source);
  // The list holds a clone, so later changes to the caller's source do not reach the model.
  EXPECT_NE(clone.get(), static_cast<IebValueSet*>(source.get()));
  // Keys are counted across sets: the highest one loaded is 4, in EQUIPMENT, so the clone gets 5.
  // The source's own key 40 is ignored, as is its update number 9.
  EXPECT_EQ(clone->GetPrimaryKey(), 5);
  EXPECT_EQ(clone->GetUpdateNumber(), 0);
  EXPECT_EQ(clone->GetValueSetName(), "DEVICES");
  EXPECT_EQ(clone->GetID(), "12345");
  EXPECT_EQ(clone->GetDataType(), "XCN");
  EXPECT_EQ(clone->GetStatus(), vsAdded);
  EXPECT_EQ(model.ValueSetByName("DEVICES")->DataType(), "XCN");
  EXPECT_FALSE(model.AddExistingValueToProvider("EQUIPMENT", "default", nullptr));
}

// One value per case: key 1 is deleted, key 2 edited and key 3 left alone. Only the first two may
// cause a message, the delete going out first.
TEST_F(TebValueSetModelTest, SavingSendsDeletesAndChangesAndResetsTheMarks) {
  Script({"EQUIPMENT|default"},
         {RowsReply({"EQUIPMENT|1|0|Gone|CE", "EQUIPMENT|2|4|Edited|CE", "EQUIPMENT|3|0|Kept|CE"})});
  TebValueSetModel model(true);
  TebProviderValues& values = model.ValueSet(0).Provider(0);
  values.Value(0)->SetDeleted(true);
  values.Value(1)->SetDescription("Edited again");
  values.Value(1)->SetStatus(vsEdited);
  EXPECT_TRUE(model.HasChanged());
  const std::size_t before = Main->Requests().size();
  model.SaveValueSets();
  const std::vector<TER7Fields> sent = Sent(before);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].Field(1, 1), "VALUESET_DELETE");
  EXPECT_EQ(sent[0].Field(2, 4), "1^^L");
  EXPECT_EQ(sent[1].Field(1, 1), "VALUESET");
  EXPECT_EQ(sent[1].Field(3, 3), "5") << "the update number one higher";
  // The deleted value leaves the list after the save, so the edited one moves up to index 0 and
  // Kept to index 1.
  ASSERT_EQ(values.Count(), 2);
  EXPECT_EQ(values.Value(0)->GetUpdateNumber(), 5);
  EXPECT_EQ(values.Value(0)->GetStatus(), vsUnchanged);
  EXPECT_EQ(values.Value(1)->GetDescription(), "Kept");
  EXPECT_FALSE(model.HasChanged());
}

// A refused save must leave the value ready for another try, with both its old update number and
// its edited mark.
TEST_F(TebValueSetModelTest, AFailedSaveLeavesTheUpdateNumberAsItWas) {
  Script({"EQUIPMENT|default"}, {RowsReply({"EQUIPMENT|2|4|Edited|CE"})});
  TebValueSetModel model(true);
  TRef<IebValueSet> value = model.ValueSet(0).Provider(0).Value(0);
  value->SetStatus(vsEdited);
  // An MFA line with "U" refuses the update, and the save reports that as EHL7FailedMethod.
  Main->QueueReply(MFAReply("MFA|MUP|1||U^Locked\r"));
  EXPECT_THROW(model.SaveValueSets(), EHL7FailedMethod);
  EXPECT_EQ(value->GetUpdateNumber(), 4);
  EXPECT_EQ(value->GetStatus(), vsEdited);
  model.SaveValueSets();
  // The retry sends 5 again, one above the stored 4. Had the failed try counted, this would be 6.
  EXPECT_EQ(TER7Fields(Main->Requests().back().Body).Field(3, 3), "5");
  EXPECT_EQ(value->GetUpdateNumber(), 5);
}

// Two values give four messages: each is deleted under the old name and stored under the new one.
TEST_F(TebValueSetModelTest, ARenameStoresEveryValueAgainUnderTheNewName) {
  Script({"EQUIPMENT|default"},
         {RowsReply({"EQUIPMENT|1|3|Trolley|CE", "EQUIPMENT|2|1|Chair|CE"})});
  TebValueSetModel model(true);
  const std::size_t before = Main->Requests().size();
  model.ChangeName("equipment", "Devices");
  const std::vector<TER7Fields> sent = Sent(before);
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].Field(1, 1), "VALUESET_DELETE");
  EXPECT_EQ(sent[0].Field(3, 1), "EQUIPMENT") << "deleted under the old name";
  EXPECT_EQ(sent[1].Field(1, 1), "VALUESET");
  // The set name goes out in capitals, while the model keeps the spelling it was given, "Devices".
  EXPECT_EQ(sent[1].Field(3, 1), "DEVICES");
  // The update number starts again at 0 under the new name, although the loaded values had 3 and
  // 1.
  EXPECT_EQ(sent[1].Field(3, 3), "0");
  EXPECT_EQ(model.ValueSet(0).Name(), "Devices");
  EXPECT_EQ(model.ValueSetItemName(0), "Devices");
  TRef<IebValueSet> added = model.AddNewValueToProvider("Devices", "default", "Lamp", "CE");
  EXPECT_EQ(added->asRDT()->GetField_Value(0), "DEVICES");
  model.ChangeName("NOSUCHSET", "X");
  EXPECT_EQ(Main->Requests().size(), before + 4) << "an unknown set changes nothing";
}

TEST_F(TebValueSetModelTest, TheAccessorMakesOneModelUntilItIsFreedAtShutDown) {
  // Without this flag the loop would pass silently if the unit were not registered at all.
  bool registered = false;
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
    if (proc.UnitName == kValueSetModelUnit) {
      registered = true;
      EXPECT_EQ(proc.Priority, kValueSetModelPriority);
      // There is no start-up procedure because the model is made by the first call to
      // GetValueSetModel().
      EXPECT_FALSE(proc.Startup);
      EXPECT_TRUE(proc.Shutdown);
    }
  EXPECT_TRUE(registered);

  // The failure strikes the names query while the model is being built, so the exception leaves
  // the accessor and the next call has to try again.
  Main->QueueFailure([] { throw EHL7ConnectException("down"); });
  EXPECT_THROW(GetValueSetModel(), EHL7ConnectException);
  Script({});
  TebValueSetModel& model = GetValueSetModel();
  EXPECT_EQ(&GetValueSetModel(), &model);
  EXPECT_EQ(Main->Requests().size(), 2u) << "a failed first try leaves no model behind";
  FreeValueSetModel();
  Script({});
  GetValueSetModel();
  // The third request is the new model's names query. `model` refers to the freed one and must not
  // be used after FreeValueSetModel().
  EXPECT_EQ(Main->Requests().size(), 3u);
}

// Whether the thread `tid` of this process is asleep (state S), as a thread waiting for a lock is.
bool ThreadSleeps(pid_t tid) {
  // If the thread has already ended, the file cannot be opened, the text stays empty and the
  // result is false.
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The thread name stands in parentheses and may itself contain spaces or a ")", so the search is
  // for the last one. The state letter comes two characters later: in "12 (a) b) S 1" that is the
  // S.
  const std::size_t end = text.rfind(')');
  return end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'S';
}

// The first thread is held inside its names query, the second is started and seen to sleep, and
// only then is the first let go to fail. `lock` guards firstAsking and released.
TEST_F(TebValueSetModelTest, ASecondThreadWaitsForTheFirstOnesModelInsteadOfMakingItsOwn) {
  std::mutex lock;
  std::condition_variable changed;
  bool firstAsking = false;
  bool released = false;
  // The first thread's names query waits for the test, then fails: the model is then the
  // second thread's to make, once the first has left the creation lock.
  Main->QueueFailure([&] {
    std::unique_lock<std::mutex> hold(lock);
    firstAsking = true;
    changed.notify_all();
    // The time limit keeps the test from hanging if it never gets as far as releasing the first
    // thread.
    changed.wait_for(hold, TestTimeouts::Long(), [&] { return released; });
    throw EHL7ConnectException("down");
  });
  bool firstFailed = false;
  std::thread first([&] {
    // The exception has to be caught inside the thread, since one that leaves a thread function
    // ends the whole program.
    try {
      GetValueSetModel();
    } catch (const EHL7ConnectException&) {
      firstFailed = true;
    }
  });
  {
    std::unique_lock<std::mutex> hold(lock);
    ASSERT_TRUE(changed.wait_for(hold, TestTimeouts::Long(), [&] { return firstAsking; }));
  }
  // Atomic because the test thread polls it while the second thread writes it; 0 means not started
  // yet. firstFailed and secondModel can be plain variables, as they are read only after the
  // joins.
  std::atomic<pid_t> secondThread{0};
  TebValueSetModel* secondModel = nullptr;
  std::thread second([&] {
    secondThread = ::gettid();
    secondModel = &GetValueSetModel();
  });
  // State S also covers other kinds of waiting, so the request count taken next is needed as well
  // to show that the second thread did not start a query.
  const bool secondWaits =
      WaitUntil([&] { return secondThread.load() != 0 && ThreadSleeps(secondThread.load()); });
  // Taken before the release, as afterwards the second thread sends a names query of its own.
  const std::size_t askedMeanwhile = Main->Requests().size();
  {
    std::lock_guard<std::mutex> hold(lock);
    released = true;
    changed.notify_all();
  }
  first.join();
  second.join();
  EXPECT_TRUE(secondWaits);
  EXPECT_EQ(askedMeanwhile, 1u) << "the second thread asked while the first made the model";
  EXPECT_TRUE(firstFailed);
  ASSERT_NE(secondModel, nullptr);
  EXPECT_EQ(&GetValueSetModel(), secondModel);
  // One failed query from the first thread and one from the second. The accessor call just above
  // added none.
  EXPECT_EQ(Main->Requests().size(), 2u);
}

}  // namespace
}  // namespace halyard
