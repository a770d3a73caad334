#include "config/ConfigurationSearch.h"

#include <algorithm>
#include <set>

#include "config/ConfigExceptions.h"
#include "core/StrCase.h"

namespace halyard {
namespace {

bool SearchIsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string SearchLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::vector<std::string> SearchSplit(const std::string& text, const std::string& separators) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  std::string piece;
  for (char c : text) {
    if (separators.find(c) != std::string::npos) {
      pieces.push_back(piece);
      piece.clear();
    } else {
      piece.push_back(c);
    }
  }
  pieces.push_back(piece);
  return pieces;
}

std::string SearchWordPart(const std::string& entry) { return entry.substr(0, entry.find('=')); }

class TDFMSearchIndexer : public TebInterfacedObject, public virtual IDFMSearchIndexer {
 public:
  TDFMSearchIndexer() : FParser(NewDFMParser()) {}

  void AddIndexablePropertyName(const std::string& propertyName) override {
    FIndexablePropertyNames.push_back(LowerCase(propertyName));
  }
  void AddIndexablePropertyNames(const std::vector<std::string>& propertyNames) override {
    for (const std::string& name : propertyNames) AddIndexablePropertyName(name);
  }
  void AddIndexableObjectClass(const std::string& className) override {
    FIndexableObjectClasses.push_back(LowerCase(className));
  }
  void AddIndexableObjectClasses(const std::vector<std::string>& classNames) override {
    for (const std::string& name : classNames) AddIndexableObjectClass(name);
  }

  void AddToIndex(TDFMSearchList& list, const std::string& value,
                  const std::string& name) override {
    static const std::string kSearchSeparators = " _-=+:;,&()%.'\"";
    const std::vector<std::string> pieces = SearchSplit(SearchLower(value), kSearchSeparators);
    std::string whole;
    for (const std::string& piece : pieces) {
      Offer(list, piece, name);
      whole += piece;
    }
    if (!pieces.empty()) Offer(list, whole, name);
  }

  bool Index(TDFMSearchList& list, const std::string& className) override {
    TRef<IDFMResource> resource;
    if (!FParser->ExecuteResource(className, resource)) return false;
    IndexObject(list, resource->Parent());
    return true;
  }

  // Depth first in written order. A model built by hand may hold an object twice (or inside
  // itself); each object is walked once, so the walk always ends.
  void IndexObject(TDFMSearchList& list, const TRef<IDFMObject>& root) override {
    std::set<IDFMObject*> seen;
    std::vector<TRef<IDFMObject>> pending{root};
    while (!pending.empty()) {
      TRef<IDFMObject> object = pending.back();
      pending.pop_back();
      if (!object || !seen.insert(object.get()).second) continue;
      if (Contains(FIndexableObjectClasses, LowerCase(object->NameOfClass()))) {
        IndexProperties(list, object);
      }
      TRef<IDFMObjectList> children = object->Children();
      if (!children) continue;
      for (int i = children->Count() - 1; i >= 0; --i) pending.push_back(children->GetItem(i));
    }
  }

 private:
  static bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  }

  void IndexProperties(TDFMSearchList& list, const TRef<IDFMObject>& object) {
    TRef<IDFMObjectPropertyList> properties = object->Properties();
    if (!properties) return;
    const std::string name = object->NameOfObject();
    for (int i = 0; i < properties->Count(); ++i) {
      TRef<IDFMObjectProperty> property = properties->GetItem(i);
      TRef<IDFMObjectPropertyValue> value = property->Value();
      if (!value) continue;
      if (value->IsValueType(TDFMObjectPropertyValueType::vtString)) {
        if (Contains(FIndexablePropertyNames, LowerCase(property->Name()))) {
          AddToIndex(list, value->AsString(), name);
        }
      } else if (value->IsValueType(TDFMObjectPropertyValueType::vtList)) {
        TRef<IDFMObjectPropertyValueListObject> items = value->AsList();
        TDFMObjectPropertyValueType itemType;
        if (!items->SameValueType(itemType) || itemType != TDFMObjectPropertyValueType::vtString) {
          continue;
        }
        for (int k = 0; k < items->Count(); ++k) {
          AddToIndex(list, items->GetItem(k)->AsString(), name);
        }
      }
    }
  }

  static void Offer(TDFMSearchList& list, const std::string& word, const std::string& name) {
    if (word.size() < 4 || !std::all_of(word.begin(), word.end(), SearchIsAsciiLetter)) return;
    for (const std::string& entry : list) {
      if (SearchWordPart(entry) == word) return;
    }
    list.push_back(word + "=" + SearchLower(name));
  }

  TRef<IDFMParser> FParser;
  std::vector<std::string> FIndexablePropertyNames;
  std::vector<std::string> FIndexableObjectClasses;
};

class TDFMSearcher : public TebInterfacedObject, public virtual IDFMSearcher {
 public:
  bool AllowAllSearch() override { return FAllowAllSearch; }
  void SetAllowAllSearch(bool value) override { FAllowAllSearch = value; }
  bool AllowAnySearch() override { return FAllowAnySearch; }
  void SetAllowAnySearch(bool value) override { FAllowAnySearch = value; }

  bool Search(const TDFMSearchList& list, const std::string& searchValue, std::string& value,
              std::string& name) override {
    value.clear();
    name.clear();
    std::string text;
    // Letters only, with "+" and spaces where those searches are allowed.
    for (char c : searchValue) {
      if (SearchIsAsciiLetter(c) || (c == '+' && FAllowAllSearch) ||
          (c == ' ' && FAllowAnySearch)) {
        text.push_back(c);
      }
    }
    std::vector<std::string> words;
    bool all = false;
    bool stopAtFirst = false;
    if (FAllowAllSearch && text.find('+') != std::string::npos) {
      std::replace(text.begin(), text.end(), ' ', '+');
      words = SearchSplit(text, "+");
      all = true;
    } else if (FAllowAnySearch && text.find(' ') != std::string::npos) {
      words = SearchSplit(text, " ");
      stopAtFirst = true;
    } else {
      words = {text};
    }
    std::erase_if(words, [](const std::string& word) { return word.size() < 3; });

    std::size_t found = 0;
    const std::string* first = nullptr;
    for (const std::string& word : words) {
      const std::string lower = SearchLower(word);
      const auto hit = std::find_if(list.begin(), list.end(), [&](const std::string& entry) {
        return SearchWordPart(entry).find(lower) != std::string::npos;
      });
      if (hit == list.end()) continue;
      ++found;
      if (!first) first = &*hit;
      if (stopAtFirst) break;
    }
    const bool answer = all ? found == words.size() : found > 0;
    if (answer && first) {
      const std::size_t equals = first->find('=');
      value = first->substr(0, equals);
      name = equals == std::string::npos ? "" : first->substr(equals + 1);
    }
    return answer;
  }

 private:
  bool FAllowAllSearch = true;
  bool FAllowAnySearch = true;
};

class TDFMSearchMap : public TebInterfacedObject, public virtual IDFMSearchMap {
 public:
  int Count() override { return static_cast<int>(FKeyList.size()); }
  std::string GetKey(int index) override { return FKeyList.at(CheckedIndex(index)); }
  TDFMSearchList& GetList(int index) override { return *FObjectList.at(CheckedIndex(index)); }
  void Add(const std::string& key, std::unique_ptr<TDFMSearchList> list) override {
    if (Exists(key)) return;
    FKeyList.push_back(LowerCase(key));
    FObjectList.push_back(std::move(list));
  }
  bool Exists(const std::string& key) override { return Find(key) >= 0; }
  void Delete(const std::string& key) override {
    const int at = Find(key);
    if (at < 0) return;
    FKeyList.erase(FKeyList.begin() + at);
    FObjectList.erase(FObjectList.begin() + at);
  }
  bool Retrieve(const std::string& key, TDFMSearchList*& list) override {
    const int at = Find(key);
    list = at < 0 ? nullptr : FObjectList[static_cast<std::size_t>(at)].get();
    return list != nullptr;
  }

 private:
  std::size_t CheckedIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(FKeyList.size())) {
      throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    }
    return static_cast<std::size_t>(index);
  }
  int Find(const std::string& key) const {
    const auto at = std::find(FKeyList.begin(), FKeyList.end(), LowerCase(key));
    return at == FKeyList.end() ? -1 : static_cast<int>(at - FKeyList.begin());
  }
  std::vector<std::string> FKeyList;
  std::vector<std::unique_ptr<TDFMSearchList>> FObjectList;
};

class TConfigurationSearch : public TebInterfacedObject, public virtual IConfigurationSearch {
 public:
  TConfigurationSearch()
      : FIndexer(NewDFMSearchIndexer()), FSearcher(NewDFMSearcher()), FMap(NewDFMSearchMap()) {
    FIndexer->AddIndexablePropertyNames({"caption", "text", "hint"});
    FIndexer->AddIndexableObjectClasses(
        {"TLabel", "TRzLabel", "TButton", "TRzButton", "TEdit", "TRzEdit", "TPanel", "TRzPanel",
         "TGroupBox", "TRzGroupBox", "TTabSheet", "TRzTabSheet", "TCheckBox", "TRzCheckBox",
         "TRzRadioGroup", "TComboBox", "TRzComboBox", "TMemo", "TRzMemo", "TList", "TRzList",
         "TAction"});
  }

  bool AddToIndex(const std::string& className) override {
    TDFMSearchList* list = nullptr;
    if (FMap->Retrieve(className, list)) return FIndexer->Index(*list, className);
    auto fresh = std::make_unique<TDFMSearchList>();
    if (!FIndexer->Index(*fresh, className)) return false;
    FMap->Add(className, std::move(fresh));
    return true;
  }

  void AddToIndex(const std::string& className, const TRef<IDFMObject>& root) override {
    FIndexer->IndexObject(ListOf(className), root);
  }

  void AddToIndex(const std::string& className, const std::string& value,
                  const std::string& name) override {
    FIndexer->AddToIndex(ListOf(className), value, name);
  }

  bool Search(const std::string& className, const std::string& searchValue, std::string& value,
              std::string& name) override {
    value.clear();
    name.clear();
    TDFMSearchList* list = nullptr;
    if (!FMap->Retrieve(className, list)) return false;
    return FSearcher->Search(*list, searchValue, value, name);
  }

  bool Search(const std::string& className, const std::string& searchValue) override {
    std::string value, name;
    return Search(className, searchValue, value, name);
  }

  std::string Output() override {
    std::string text;
    for (int i = 0; i < FMap->Count(); ++i) {
      if (i > 0) text += "\r\n";
      text += "[" + FMap->GetKey(i) + "]\r\n";
      for (const std::string& entry : FMap->GetList(i)) text += entry + "\r\n";
    }
    return text;
  }

 private:
  TDFMSearchList& ListOf(const std::string& className) {
    TDFMSearchList* list = nullptr;
    if (!FMap->Retrieve(className, list)) {
      FMap->Add(className, std::make_unique<TDFMSearchList>());
      FMap->Retrieve(className, list);
    }
    return *list;
  }

  TRef<IDFMSearchIndexer> FIndexer;
  TRef<IDFMSearcher> FSearcher;
  TRef<IDFMSearchMap> FMap;
};

}  // namespace

TRef<IDFMSearchIndexer> NewDFMSearchIndexer() { return MakeRef<TDFMSearchIndexer>(); }
TRef<IDFMSearcher> NewDFMSearcher() { return MakeRef<TDFMSearcher>(); }
TRef<IDFMSearchMap> NewDFMSearchMap() { return MakeRef<TDFMSearchMap>(); }
TRef<IConfigurationSearch> NewConfigurationSearch() { return MakeRef<TConfigurationSearch>(); }

}  // namespace halyard
