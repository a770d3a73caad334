// The execution log: the ring and its start, the numbering through given ids, Clear and a
// disabled log, timestamps, the JSON text of an entry, writers on two threads, and the entry
// the front end writes after each run.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "GelloProgramSupport.h"
#include "core/DateUtils.h"
#include "gello/GelloExecutionLog.h"
#include "json/JSONText.h"
#include "ocl/ebOCLString.h"
#include "ocl/ebOCLTuple.h"

namespace halyard {
namespace {

using namespace gellotest;

using GelloExecutionLog = GelloRegistryTest;

// The ids in storage order (the sequence's own view).
std::vector<std::int32_t> StoredIds(TGelloLog& log) {
  // GetItems reads by slot, so this list shows where an entry is kept and not how old it is. Once
  // the ring has wrapped, a newer id can stand before an older one here, while LogIds still
  // answers by age.
  std::vector<std::int32_t> ids;
  for (int i = 0; i < log.GetCount(); ++i) ids.push_back(Supports<IGelloLogEntry>(log.GetItems(i))->Getid());
  return ids;
}

// The ids oldest first.
std::vector<std::int32_t> LogIds(TGelloLog& log) {
  std::vector<std::int32_t> ids;
  for (int i = 0; i < log.GetCount(); ++i) ids.push_back(log.GetLogItems(i)->Getid());
  return ids;
}

// With three slots, entries 1 to 3 fill slots 0 to 2, then 4 overwrites slot 0 and 5 overwrites
// slot 1. The oldest survivor is 3 in slot 2, so the start is 2, and reading by age takes slots 2,
// 0, 1.
TEST_F(GelloExecutionLog, FullRingReplacesTheOldestInPlace) {
  auto log = MakeRef<TGelloLog>(3);
  for (int i = 1; i <= 5; ++i) log->AddLog("m" + std::to_string(i), nullptr, 1.0, 0);
  EXPECT_EQ(StoredIds(*log), (std::vector<std::int32_t>{4, 5, 3}));
  EXPECT_EQ(log->Start(), 2);
  EXPECT_EQ(LogIds(*log), (std::vector<std::int32_t>{3, 4, 5}));
  EXPECT_EQ(log->GetLogItems(0)->Getmsg()->GetasString(), "m3");
  EXPECT_EQ(log->GetLogItems(2)->Getmsg()->GetasString(), "m5");
}

TEST_F(GelloExecutionLog, NumberingGoesOnThroughGivenIdsClearAndDisabling) {
  auto log = MakeRef<TGelloLog>(10);
  log->AddLog("a", nullptr, 1.0, 0);
  log->AddLog("b", nullptr, 1.0, 0);
  // A nonzero last argument is stored as the id and leaves the counter alone: the next entry with
  // 0 gets 3, not 11. Ids in one log therefore need not rise with age.
  log->AddLog("given", nullptr, 1.0, 10);
  log->AddLog("c", nullptr, 1.0, 0);
  EXPECT_EQ(LogIds(*log), (std::vector<std::int32_t>{1, 2, 10, 3}));

  // Clear drops the entries and puts the start back to 0 but keeps the counter, which stood at 3,
  // so the next entry is 4 and no counted number comes up twice.
  log->Clear();
  EXPECT_EQ(log->GetCount(), 0);
  EXPECT_EQ(log->Start(), 0);
  log->AddLog("d", nullptr, 1.0, 0);
  EXPECT_EQ(LogIds(*log), (std::vector<std::int32_t>{4}));

  log->SetEnabled(false);
  // A disabled log neither stores the entry nor uses up a number. If the first ignored call took
  // one, the entry after enabling would be 6 instead of 5.
  log->AddLog("ignored", nullptr, 1.0, 0);
  log->AddLog("ignored", nullptr, 1.0, 99);
  EXPECT_EQ(log->GetCount(), 1);
  log->SetEnabled(true);
  log->AddLog("e", nullptr, 1.0, 0);
  EXPECT_EQ(LogIds(*log), (std::vector<std::int32_t>{4, 5}));
}

TEST_F(GelloExecutionLog, PlaceholderWithoutCapacityRecordsNothing) {
  auto log = MakeRef<TGelloLog>(0);
  log->AddLog("x", nullptr, 1.0, 0);
  EXPECT_EQ(log->GetCount(), 0);
  // An index beyond the entries held answers an empty reference here, not an exception.
  EXPECT_FALSE(log->GetLogItems(0));
}

TEST_F(GelloExecutionLog, ZeroTimestampIsTheTimeOfTheCallOthersAreKept) {
  auto log = MakeRef<TGelloLog>(2);
  // The two clock readings enclose the call, and both bounds are inclusive because the clock may
  // not advance between them.
  const TDateTime before = Now();
  log->AddLog("now", nullptr, 0, 0);
  const TDateTime after = Now();
  log->AddLog("given", nullptr, 45000.25, 0);
  const TDateTime stamped = log->GetLogItems(0)->GetTimestamp();
  EXPECT_GE(stamped, before);
  EXPECT_LE(stamped, after);
  EXPECT_EQ(log->GetLogItems(1)->GetTimestamp(), 45000.25);
}

TEST_F(GelloExecutionLog, LogTextIsIdMsgAndTimestampInThatOrder) {
  const TDateTime when = EncodeDateTime(2026, 12, 31, 1, 15, 30, 0);
  TRef<TGelloLogEntry> entry = TGelloLogEntry::CreateValued(7, "rule \"a\" done", nullptr, when);
  // Parsing the text back means the quotes in the message must have been escaped, or the member
  // would not come back equal.
  TRef<IJSONText> text = TJSONText::CreateFromString(entry->AsLogText());
  TRef<IJSONObject> object = text->GetRoot()->GetasObject();
  ASSERT_EQ(object->GetCount(), 3);
  EXPECT_EQ(object->GetNames(0), "id");
  EXPECT_EQ(object->GetNames(1), "msg");
  EXPECT_EQ(object->GetNames(2), "timestamp");
  EXPECT_EQ(object->GetMembers(0)->GetJSONType(), jt_number);
  EXPECT_EQ(object->GetMemberNumber("id"), 7);
  EXPECT_EQ(object->GetMemberString("msg"), "rule \"a\" done");
  EXPECT_EQ(object->GetMemberString("timestamp"), DateTimeToStr(when));
  // The literal pins day before month and the zero padding; the comparison with DateTimeToStr
  // alone would follow any change of that function.
  EXPECT_EQ(object->GetMemberString("timestamp"), "31/12/2026 01:15:30");
}

TEST_F(GelloExecutionLog, EntryShowsItsFieldsAsGelloProperties) {
  TRef<IOCLAny> data(OCLNewString("payload"));
  TRef<TGelloLogEntry> entry = TGelloLogEntry::CreateValued(3, "msg text", data, 2.5);
  EXPECT_EQ(Describe(Supports<IOCLAny>(entry->GetPropertyByName("msg"))), "String msg text");
  EXPECT_EQ(Describe(Supports<IOCLAny>(entry->GetPropertyByName("data"))), "String payload");
  EXPECT_EQ(Describe(Supports<IOCLAny>(entry->GetPropertyByName("id"))), "Integer 3");
  EXPECT_EQ(Describe(Supports<IOCLAny>(entry->GetPropertyByName("Timestamp"))), "Real 2.5");
}

TEST_F(GelloExecutionLog, WritersOnTwoThreadsEachGetTheirOwnNumbers) {
  // The writers use up 2 * 500 = 1000 numbers and the ring keeps the last 50. Fifty distinct ids
  // between 951 and 1000 can only be that whole range, so a number given twice, or an entry stored
  // out of turn with its number, would show.
  auto log = MakeRef<TGelloLog>(50);
  std::vector<std::thread> writers;
  for (int t = 0; t < 2; ++t)
    writers.emplace_back([&] {
      for (int i = 0; i < 500; ++i) log->AddLog("w", nullptr, 1.0, 0);
    });
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(log->GetCount(), 50);
  std::set<std::int32_t> ids;
  for (std::int32_t id : LogIds(*log)) ids.insert(id);
  EXPECT_EQ(ids.size(), 50u);
  EXPECT_EQ(*ids.rbegin(), 1000);
  EXPECT_EQ(*ids.begin(), 951);
}

TEST_F(GelloExecutionLog, FrontEndWritesOneEntryPerRun) {
  TRef<IGellov2Parser> parser = CreateGelloParser();
  auto log = MakeRef<TGelloLog>(5);
  parser->CompileGello("(if true then 'x' else 'y' endif) + 'z'", nullptr);
  parser->RunGello(nullptr);  // no log yet: nothing written
  // The parser gets a reference to the same log object, so the entries can be read through the
  // local one. The run before this left no entry and took no number, hence ids 1 and 2 at the end.
  parser->SetGelloLog(TRef<IGelloLog>(log.get()));
  parser->RunGello(nullptr);
  parser->CompileGello("null", nullptr);
  parser->RunGello(nullptr);
  ASSERT_EQ(log->GetCount(), 2);
  EXPECT_EQ(log->GetLogItems(0)->Getmsg()->GetasString(), "gello completed - returned 'xz'");
  EXPECT_EQ(log->GetLogItems(1)->Getmsg()->GetasString(), "gello completed - returned null");
  // This compares addresses: the entry refers to the parser's own variables object, not to a copy
  // of it. The cast brings both sides to the same interface, as the pointers could not be compared
  // reliably otherwise.
  EXPECT_EQ(log->GetLogItems(1)->Getdata().get(), static_cast<IOCLAny*>(parser->GetVars().get()));
  EXPECT_EQ(LogIds(*log), (std::vector<std::int32_t>{1, 2}));
}

}  // namespace
}  // namespace halyard
