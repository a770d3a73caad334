// Any bytes as the archetype search index XML loaded into a search index, then searched with a
// text taken from the input and from every keyword and identifier read, and every summary handed
// to a report list that is sorted; the same bytes as the repository's index (XML and JSON) in the
// archetype manager's list. Failures are the readers' and conversions' exceptions, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "XML/RegisterXML.h"
#include "XML/XMLLite.h"
#include "archetype/ArchetypeIndex.h"
#include "archetype/QDArchetypeManagerClasses.h"
#include "json/JSONText.h"
#include "hl7/RegisterHL7.h"

using namespace halyard;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterXML();
  RegisterHL7();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string search = fuzz::TakeText(input, 32);
  const std::string text = input.ConsumeRemainingBytesAsString();
  fuzz::Guarded([&] {
    TXMLDoc doc;
    doc.ReadFromString(text);
    TRef<TQDIndexList> index = MakeRef<TQDIndexList>();
    index->LoadFromXML(doc);
    std::vector<int> matches;
    TStringList terms;
    index->Search(search, matches, terms);
    TStringList ids;
    index->AllArchetypes(ids);
    TRef<TReportArchetypes> reports = MakeRef<TReportArchetypes>();
    for (int i = 0; i < index->Count(); ++i) {
      reports->AddItem(index->GetArchetypeInfo(i));
      matches.clear();
      index->Search(index->GetArchetypeInfo(i)->ArchetypeID(), matches, terms);
    }
    for (int k = 0; k < index->KeywordCount(); ++k) {
      const TQDKeywordEntries& occurrences = index->GetMatchingEntriesAtIndex(k);
      for (int i = 0; i < occurrences.Count(); ++i) index->GetArchetypeInfo(occurrences.GetItem(i).InfoIndex());
    }
    TStringList files;
    index->FilesForArchetypeIDs(ids, files);
    reports->Sort();
  });
  // The same bytes as the repository's archetype index, XML and JSON, in the manager's list.
  fuzz::Guarded([&] {
    TRef<TQDArchetypeList> list = MakeRef<TQDArchetypeList>();
    fuzz::Guarded([&] { list->LoadFromXML(text); });
    fuzz::Guarded([&] { list->LoadFromJSON(TJSONText::CreateFromString(text)); });
    list->GetTitles();
    list->IndexByID(search);
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
      fuzz::Guarded([&] { CreateArchetypeInfoFromItem(list->GetItems(i)); });
      fuzz::Guarded([&] { list->GetItems(i)->IsNewerThan(list->GetItems(0)); });
    }
  });
  return 0;
}
