// Records of the data model: named and positional value lines, typed values and their failures.
#include "platform/UDataImplementation.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/DateUtils.h"

namespace halyard {
namespace {

// Covers a data record: an ordered list of text lines, each a plain value or "name=value", with
// typed setters and getters that convert to and from that text. Many checks compare the raw lines
// through this helper, so the stored format is fixed along with the values read back. Reading
// comes in three manners: the property getters raise EData, Exists reports success and can fill a
// variable, and Retrieve answers with the caller's fallback. Access by position can lengthen the
// record even when it only reads.
std::vector<std::string> Lines(const TRef<IData>& record) {
  const TStringList& lines = record->GetPropertyList();
  return std::vector<std::string>(lines.begin(), lines.end());
}

TEST(TData, StartsEmptyAndClearsBackToThatState) {
  TRef<IData> record = NewData();
  EXPECT_EQ(record->GetName(), "");
  EXPECT_EQ(record->GetIdentifier(), -1);
  EXPECT_EQ(record->GetCount(), 0);

  record->SetName("device");
  record->SetIdentifier(17);
  record->Add("a", "1")->Add("positional");
  // The test keeps its own reference to the child list across Clear, so that it can see what
  // happens to the list.
  TRef<IDataList> child = record->GetDataList();
  child->New("row");
  // Asking again gives the same list, not a new one.
  EXPECT_EQ(record->GetDataList().get(), child.get());

  record->Clear();
  EXPECT_EQ(record->GetName(), "");
  EXPECT_EQ(record->GetIdentifier(), -1);
  EXPECT_EQ(record->GetCount(), 0);
  // Clear empties the child list itself; the reference taken earlier now sees no rows.
  EXPECT_EQ(child->GetCount(), 0);
}

TEST(TData, NamedValuesAreAddedReplacedAndRemovedInPlace) {
  TRef<IData> record = NewData();
  // AddValue returns the index of the line it added, replaced or removed.
  EXPECT_EQ(record->AddValue("first"), 0);
  EXPECT_EQ(record->AddValue("Device", "laptop"), 1);
  EXPECT_EQ(record->AddValue("os", "linux"), 2);
  // Names compare without regard to case; the line keeps its original name.
  EXPECT_EQ(record->AddValue("DEVICE", "phone"), 1);
  EXPECT_EQ(Lines(record), (std::vector<std::string>{"first", "Device=phone", "os=linux"}));
  EXPECT_EQ(record->GetProperty("device"), "phone");

  // The empty text removes an existing name but records a new one as "name=".
  EXPECT_EQ(record->AddValue("device", ""), 1);
  EXPECT_FALSE(record->Exists("device"));
  record->Add("note", "");
  // Removing the device line moved "os" up to index 1, and "note" was appended behind it.
  EXPECT_EQ(Lines(record), (std::vector<std::string>{"first", "os=linux", "note="}));
  EXPECT_TRUE(record->Exists("note"));
  EXPECT_EQ(record->GetProperty("note"), "");

  // The value is everything after the first "=".
  record->Add("expr", "a=b");
  EXPECT_EQ(record->GetProperty("expr"), "a=b");
  // The lines are now "first", "os=linux", "note=" and "expr=a=b", so the index is 3.
  EXPECT_EQ(record->IndexOf("expr"), 3);
  EXPECT_EQ(record->IndexOf("missing"), -1);
}

TEST(TData, LiteralTextsAndIntsPickTheTextAndIntegerForms) {
  TRef<IData> record = NewData();
  // In C++ a text literal converts to bool more readily than to std::string, and a plain int fits
  // several number types equally well. The expected lines show that "text" is still stored as text
  // and 5 as an integer.
  record->Add("text")->Add("name", "value")->Add(5)->Add("count", 7)->Add(true)->Add("ok", false);
  EXPECT_EQ(Lines(record),
            (std::vector<std::string>{"text", "name=value", "5", "count=7", "true", "ok=false"}));
  EXPECT_EQ(record->Retrieve("missing", "fallback"), "fallback");
  EXPECT_EQ(record->Retrieve("missing", 3), 3);
}

TEST(TData, TypedNamedValuesRoundTrip) {
  TRef<IData> record = NewData();
  const TDateTime added = EncodeDateTime(2024, 7, 1, 8, 30, 15, 0);
  const TDateTime expiry = EncodeDate(2025, 7, 1);
  const TDateTime at = EncodeTime(17, 45, 0, 0);
  // This number does not fit into 32 bits, so a narrower integer anywhere on the way would change
  // it.
  record->SetPropertyInteger("id", -9000000000);
  record->SetPropertyBoolean("trusted", true);
  record->SetPropertyExtended("score", 0.75);
  record->SetPropertyDateTime("addedDateTime", added);
  record->SetPropertyDate("expiryDate", expiry);
  record->SetPropertyTime("at", at);
  // Dates are written with the day first, so 1 July 2024 becomes "01/07/2024". A date carries no
  // time part and a time no date part.
  EXPECT_EQ(Lines(record), (std::vector<std::string>{"id=-9000000000", "trusted=true", "score=0.75",
                                                     "addedDateTime=01/07/2024 08:30:15",
                                                     "expiryDate=01/07/2025", "at=17:45:00"}));
  EXPECT_EQ(record->GetPropertyInteger("ID"), -9000000000);
  EXPECT_TRUE(record->GetPropertyBoolean("trusted"));
  EXPECT_EQ(record->GetPropertyExtended("score"), 0.75);
  EXPECT_TRUE(SameDateTime(record->GetPropertyDateTime("addedDateTime"), added));
  EXPECT_TRUE(SameDateTime(record->GetPropertyDate("expiryDate"), expiry));
  EXPECT_TRUE(SameDateTime(record->GetPropertyTime("at"), at));
}

TEST(TData, GettersRaiseForMissingOrUnconvertibleValues) {
  TRef<IData> record = NewData();
  record->Add("word", "abc");
  struct Case {
    const char* name;
    std::function<void(IData&, const std::string&)> get;
    const char* message;
  };
  // A name that is absent and a text that cannot be converted are reported with the same wording;
  // only the type asked for and the name differ.
  const Case cases[] = {
      {"missing", [](IData& d, const std::string& n) { d.GetProperty(n); },
       "Failed to retrieve string value with name \"missing\"."},
      {"word", [](IData& d, const std::string& n) { d.GetPropertyInteger(n); },
       "Failed to retrieve integer value with name \"word\"."},
      {"word", [](IData& d, const std::string& n) { d.GetPropertyBoolean(n); },
       "Failed to retrieve boolean value with name \"word\"."},
      {"word", [](IData& d, const std::string& n) { d.GetPropertyExtended(n); },
       "Failed to retrieve extended value with name \"word\"."},
      {"word", [](IData& d, const std::string& n) { d.GetPropertyDate(n); },
       "Failed to retrieve date value with name \"word\"."},
      {"missing", [](IData& d, const std::string& n) { d.GetPropertyDateTime(n); },
       "Failed to retrieve datetime value with name \"missing\"."},
      {"word", [](IData& d, const std::string& n) { d.GetPropertyTime(n); },
       "Failed to retrieve time value with name \"word\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      c.get(*record, c.name);
      ADD_FAILURE() << "no exception";
    } catch (const EData& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(TData, ExistsAndRetrieveFallBackWithoutRaising) {
  TRef<IData> record = NewData();
  record->Add("n", std::int64_t{12})->Add("flag", "TRUE")->Add("word", "abc");
  std::int64_t integer = 0;
  EXPECT_TRUE(record->Exists("n", integer));
  EXPECT_EQ(integer, 12);
  // A value other than zero, so that the checks below can show that a failed conversion leaves the
  // caller's variable untouched.
  integer = 99;
  EXPECT_FALSE(record->Exists("word", integer));
  EXPECT_EQ(integer, 99);
  bool flag = false;
  // Boolean text is read without regard to case, so "TRUE" counts as true.
  EXPECT_TRUE(record->Exists("flag", flag));
  EXPECT_TRUE(flag);
  TDateTime date = 0;
  EXPECT_FALSE(record->ExistsDate("missing", date));

  // The name exists, but "abc" is no integer, so the fallback is used just as for a missing name.
  EXPECT_EQ(record->Retrieve("word", std::int64_t{-1}), -1);
  EXPECT_EQ(record->Retrieve("n", std::int64_t{-1}), 12);
  EXPECT_EQ(record->Retrieve("word", 1.5), 1.5);
  EXPECT_FALSE(record->Retrieve("word", false));
  // The fallback may itself be a format with arguments: "x" and 3 give "x-3".
  EXPECT_EQ(record->Retrieve("missing", "%s-%d", {"x", 3}), "x-3");
  EXPECT_EQ(record->RetrieveDate("word", 2.0), 2.0);
  EXPECT_EQ(record->RetrieveDateTime("word", 3.0), 3.0);
  EXPECT_EQ(record->RetrieveTime("word", 0.25), 0.25);
}

TEST(TData, PositionalValuesAndPositions) {
  TRef<IData> record = NewData();
  // Each element of a vector becomes a line of its own, so these calls make six lines at indexes 0
  // to 5.
  record->Add(std::vector<std::string>{"a", "b"})
      ->Add(std::vector<std::int64_t>{1, -2})
      ->Add("%s:%d", TArgs{"n", 4})
      ->Add(0.5);
  EXPECT_EQ(Lines(record), (std::vector<std::string>{"a", "b", "1", "-2", "n:4", "0.5"}));

  // Reading or writing past the end appends empty lines first.
  EXPECT_EQ(record->GetItem(8), "");
  EXPECT_EQ(record->GetCount(), 9);
  record->SetItem(10, "k=v");
  EXPECT_EQ(record->GetCount(), 11);
  EXPECT_TRUE(record->IsProperty(10));
  EXPECT_FALSE(record->IsProperty(0));
  EXPECT_FALSE(record->IsProperty(12));
  // IsProperty lengthens the record too: asking about index 12 of eleven lines left thirteen.
  EXPECT_EQ(record->GetCount(), 13);
  EXPECT_EQ(record->GetNames(10), "k");
  EXPECT_EQ(record->GetValue(10), "v");
  EXPECT_EQ(record->GetNames(0), "");
  EXPECT_EQ(record->GetValue(0), "");
  EXPECT_THROW(record->GetItem(-1), EListError);
  EXPECT_THROW(record->SetItem(-1, "x"), EListError);
  // GetNames does not append as GetItem does. The last index is 12, so 13 raises.
  EXPECT_THROW(record->GetNames(13), EListError);
}

TEST(TData, FormattedNamesAndValues) {
  TRef<IData> record = NewData();
  // A format can be used for the name, for the value or for both: "k%s" with "x" and "%d" with 7
  // give "kx=7".
  record->Add("dev%d", {1}, "a")->Add("name", "%.2f", {1.5})->Add("k%s", {"x"}, "%d", {7});
  record->AddDate("d", EncodeDate(2020, 1, 31))->AddTime(EncodeTime(1, 2, 3, 0));
  EXPECT_EQ(Lines(record),
            (std::vector<std::string>{"dev1=a", "name=1.50", "kx=7", "d=31/01/2020", "01:02:03"}));
}

TEST(TData, AddReturnsTheRecordItself) {
  TRef<IData> record = NewData();
  // The pointers are compared, as an equal copy would break chained calls: later additions would
  // go into the copy.
  EXPECT_EQ(record->Add("x").get(), record.get());
  EXPECT_EQ(record->Add("n", 1.0).get(), record.get());
}

}  // namespace
}  // namespace halyard
