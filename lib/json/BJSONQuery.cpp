// Path queries: the binary forms over a BJSON document's bytes (names compared as name-reference
// words) and the generic forms over any cursor.
#include "json/BJSONCursor.h"

#include <optional>

namespace halyard {

namespace {

// ---------------------------------------------------------------------------------------------
// Binary forms

// The walk shared by both binary queries: items read through the context, references followed.
class TBinaryWalk {
 public:
  // Words reads the name dictionary through FContext, so FContext has to stay declared ahead of
  // FKeys: members are initialised in declaration order. The results object must already hold the
  // context of the document that the offsets belong to.
  TBinaryWalk(TBJSONCursorQueryContext& results, const std::vector<std::string>& keys)
      : FResults(results), FContext(*results.Context()), FKeys(Words(keys)) {}

  // With expandArrays, keys {"a"} over {"a":[1,2]} give two results, 1 and 2; without it they give
  // one, the array itself. One level is opened, so an array inside that array stays a single
  // result.
  void Query(std::int64_t offset, bool expandArrays) {
    if (FKeys.empty()) return;
    FExpandArrays = expandArrays;
    Visit(offset, 0, 0);
  }

  // An empty key path is meaningful here, unlike in Query: the objects reached from `offset`,
  // directly or through arrays, are then tested themselves. The value is held by pointer and must
  // live until the walk ends.
  void QueryWhere(std::int64_t offset, const std::vector<std::string>& matchKeys,
                  const std::string& value) {
    FMatchKeys = Words(matchKeys);
    FValue = &value;
    VisitWhere(offset, 0, 0);
  }

 private:
  // Each key as its name index; a key the dictionary lacks (-1) matches nothing.
  std::vector<int> Words(const std::vector<std::string>& keys) {
    // The result keeps one entry for each key, in order, including those with -1, because the
    // walks use the same position for the key and its index.
    std::vector<int> words;
    for (const std::string& key : keys) words.push_back(FContext.NameIndex(key));
    return words;
  }

  static void CheckDepth(int depth) {
    // Depth 2000 still passes and 2001 raises. Arrays and members both add a level, so the limit
    // bounds the recursion whatever mixture of the two a document holds.
    if (depth > kBJSONMaxDepth) RaiseBJSONTooDeep(depth);
  }

  // Calls visit(item) for each payload item of the container at `offset` (already resolved).
  template <class F>
  void ForEachItem(std::int64_t offset, F&& visit) {
    // The payload begins after the 4-byte header and runs up to the offset of the container's
    // successor. An empty container has both at the same place, so visit is not called. A visit
    // that returns true ends the loop early.
    const std::int64_t end = FContext.NextItem(offset);
    for (std::int64_t item = offset + 4; item < end;) {
      const std::int64_t next = FContext.NextItemWithin(item, end);
      if (visit(item)) return;
      item = next;
    }
  }

  // The value offset of the first member whose name reference is to `nameIndex`, or -1. Names
  // are compared as indexes, never decoded; names stored as inline literals are not found.
  std::int64_t FindMember(std::int64_t object, int nameIndex) {
    // A missing key ends here, before any item of the object is read.
    if (nameIndex < 0) return -1;
    std::int64_t found = -1;
    bool namePosition = true;
    std::int64_t pendingName = -1;
    ForEachItem(object, [&](std::int64_t item) {
      // Payload items alternate between name and value, so {"a":1,"b":2} is walked as a, 1, b, 2.
      // The name's offset is kept and its header read only when the value comes up, which is why
      // pendingName is set before its first use. With duplicate names the first one wins, since
      // returning true stops the walk.
      if (namePosition) {
        pendingName = item;
      } else if (const TItemHdr name = FContext.ReadHdr(pendingName);
                 ItemKind(name) == bk_reference &&
                 FContext.CanonicalNameIndex(RefIndex(name)) == nameIndex) {
        found = item;
        return true;
      }
      namePosition = !namePosition;
      return false;
    });
    return found;
  }

  void Visit(std::int64_t offset, std::size_t key, int depth) {
    CheckDepth(depth);
    if (key >= FKeys.size()) return;
    bool isRef = false;
    // ResolveHdr moves `offset` to the target when the item is a reference, so from here on it
    // names the container itself and can be given to FindMember and ForEachItem.
    const TItemHdr hdr = FContext.ResolveHdr(offset, isRef);
    if (ItemKind(hdr) == bk_object) {
      const std::int64_t value = FindMember(offset, FKeys[key]);
      if (value < 0) return;
      if (key + 1 < FKeys.size()) return Visit(value, key + 1, depth + 1);
      // Resolving works on a copy: `value` remains the member's own offset, possibly that of a
      // reference word, and is what gets added when the array is not opened.
      std::int64_t target = value;
      if (FExpandArrays && ItemKind(FContext.ResolveHdr(target, isRef)) == bk_array) {
        ForEachItem(target, [&](std::int64_t element) {
          FResults.Add(element);
          return false;
        });
      } else {
        FResults.Add(value);
      }
    } else if (ItemKind(hdr) == bk_array) {
      // An array does not use up a key; the same key is tried on each element. Keys {"a","b"} over
      // {"a":[{"b":1},{"b":2}]} therefore give 1 and 2, and elements that are neither objects nor
      // arrays give nothing.
      ForEachItem(offset, [&](std::int64_t element) {
        Visit(element, key, depth + 1);
        return false;
      });
    }
  }

  void VisitWhere(std::int64_t offset, std::size_t key, int depth) {
    CheckDepth(depth);
    bool isRef = false;
    const TItemHdr hdr = FContext.ResolveHdr(offset, isRef);
    if (ItemKind(hdr) == bk_object) {
      // Reached only with an empty key path, as the recursion below never passes an index beyond
      // the last key. Over [{"id":"1"},{"id":"2"}], match keys {"id"} and value "2" add the second
      // object.
      if (key >= FKeys.size()) {
        if (Match(offset, 0, depth + 1)) FResults.Add(offset);
        return;
      }
      const std::int64_t value = FindMember(offset, FKeys[key]);
      if (value < 0) return;
      if (key + 1 < FKeys.size()) return VisitWhere(value, key + 1, depth + 1);
      // Under the last key only an array is searched, and its matching elements become the
      // results. A single object there adds nothing.
      std::int64_t target = value;
      if (ItemKind(FContext.ResolveHdr(target, isRef)) != bk_array) return;
      ForEachItem(target, [&](std::int64_t element) {
        if (Match(element, 0, depth + 1)) FResults.Add(element);
        return false;
      });
    } else if (ItemKind(hdr) == bk_array) {
      ForEachItem(offset, [&](std::int64_t element) {
        VisitWhere(element, key, depth + 1);
        return false;
      });
    }
  }

  bool Match(std::int64_t offset, std::size_t key, int depth) {
    CheckDepth(depth);
    // Without match keys nothing matches; this also keeps the FMatchKeys[key] access below in
    // range.
    if (FMatchKeys.empty()) return false;
    bool isRef = false;
    const TItemHdr hdr = FContext.ResolveHdr(offset, isRef);
    if (ItemKind(hdr) == bk_array) {
      bool matched = false;
      // An array matches as soon as one element does, and returning `matched` ends the loop there.
      // The element is tried with the same key, as arrays take no step along the match path.
      ForEachItem(offset, [&](std::int64_t element) {
        matched = Match(element, key, depth + 1);
        return matched;
      });
      return matched;
    }
    if (ItemKind(hdr) != bk_object) return false;
    const std::int64_t value = FindMember(offset, FMatchKeys[key]);
    if (value < 0) return false;
    if (key + 1 < FMatchKeys.size()) return Match(value, key + 1, depth + 1);
    return MatchValue(value);
  }

  // The last match key's value against the wanted text; a data reference that matched once is
  // recognised again without decoding.
  bool MatchValue(std::int64_t value) {
    const TItemHdr word = FContext.ReadHdr(value);
    // Comparing whole words is enough: a remembered word is a data reference, with low bits 011,
    // so neither a literal header (low bits 00) nor an object reference (low bits 111) can equal
    // it.
    if (FMatchedRef && word == *FMatchedRef) return true;
    std::int64_t target = value;
    bool isRef = false;
    const TItemHdr hdr = FContext.ResolveHdr(target, isRef);
    // Objects and arrays have no text to compare, so they match just when the wanted text is
    // empty.
    if (ItemKind(hdr) != bk_literal) return FValue->empty();
    const bool dataRef = isRef && !RefToObject(word);
    const std::string text =
        dataRef ? FContext.DataText(RefIndex(word)) : FContext.LiteralText(target);
    if (text != *FValue) return false;
    // Only the first matching reference is remembered. This holds for the whole walk because the
    // wanted text does not change during it.
    if (dataRef && !FMatchedRef) FMatchedRef = word;
    return true;
  }

  TBJSONCursorQueryContext& FResults;
  TJSONBinaryContext& FContext;
  std::vector<int> FKeys;
  std::vector<int> FMatchKeys;
  const std::string* FValue = nullptr;
  std::optional<TItemHdr> FMatchedRef;
  bool FExpandArrays = false;
};

// ---------------------------------------------------------------------------------------------
// Generic forms

class TGenericWalk {
 public:
  // The keys are kept by reference, so the caller's vector must outlive the walk.
  TGenericWalk(TBJSONCursorQuery& results, const std::vector<std::string>& keys)
      : FResults(results), FKeys(keys) {}

  void Query(IJSONCursor& cursor, bool expandArrays) {
    FExpandArrays = expandArrays;
    if (!FKeys.empty()) Visit(cursor, 0, 0);
  }

  void QueryWhere(IJSONCursor& cursor, const std::vector<std::string>& matchKeys,
                  const std::string& value) {
    FMatchKeys = &matchKeys;
    FValue = &value;
    VisitWhere(cursor, 0, 0);
  }

 private:
  static void CheckDepth(int depth) {
    if (depth > kBJSONMaxDepth) RaiseBJSONTooDeep(depth);
  }

  void Visit(IJSONCursor& cursor, std::size_t key, int depth) {
    CheckDepth(depth);
    if (key >= FKeys.size()) return;
    const TJSONType type = cursor.GetJSONType();
    if (type == jt_array) {
      const int count = cursor.GetCount();
      // Elements for which the cursor returns null are skipped. As in the binary form, the key
      // index is passed on unchanged.
      for (int index = 0; index < count; ++index)
        if (TRef<IJSONCursor> element = cursor.GetV(index)) Visit(*element, key, depth + 1);
    } else if (type == jt_object) {
      TRef<IJSONCursor> member = cursor.GetbyName(FKeys[key]);
      if (!member) return;
      if (key + 1 < FKeys.size()) return Visit(*member, key + 1, depth + 1);
      if (FExpandArrays && member->GetJSONType() == jt_array) {
        const int count = member->GetCount();
        for (int index = 0; index < count; ++index) FResults.Add(member->GetV(index));
      } else {
        FResults.Add(member);
      }
    }
  }

  void VisitWhere(IJSONCursor& cursor, std::size_t key, int depth) {
    CheckDepth(depth);
    const TJSONType type = cursor.GetJSONType();
    if (type == jt_array) {
      const int count = cursor.GetCount();
      for (int index = 0; index < count; ++index)
        if (TRef<IJSONCursor> element = cursor.GetV(index)) VisitWhere(*element, key, depth + 1);
    } else if (type == jt_object) {
      if (key >= FKeys.size()) {
        // The result is a reference to the visited cursor itself, not a copy. When the path is
        // empty and the start is an object, that is the cursor the caller passed in, so it must be
        // reference-counted.
        if (Match(cursor, 0, depth + 1)) FResults.Add(TRef<IJSONCursor>(&cursor));
        return;
      }
      TRef<IJSONCursor> member = cursor.GetbyName(FKeys[key]);
      if (!member) return;
      if (key + 1 < FKeys.size()) return VisitWhere(*member, key + 1, depth + 1);
      if (member->GetJSONType() != jt_array) return;
      const int count = member->GetCount();
      for (int index = 0; index < count; ++index) {
        TRef<IJSONCursor> element = member->GetV(index);
        if (element && Match(*element, 0, depth + 1)) FResults.Add(element);
      }
    }
  }

  // The match path starts at key 0 for each candidate, apart from the query path. Match keys
  // {"x","y"} accept {"x":[{"y":"1"},{"y":"2"}]} for the value "2", as one fitting element is
  // enough.
  bool Match(IJSONCursor& cursor, std::size_t key, int depth) {
    CheckDepth(depth);
    if (FMatchKeys->empty()) return false;
    const TJSONType type = cursor.GetJSONType();
    if (type == jt_array) {
      const int count = cursor.GetCount();
      for (int index = 0; index < count; ++index) {
        TRef<IJSONCursor> element = cursor.GetV(index);
        if (element && Match(*element, key, depth + 1)) return true;
      }
      return false;
    }
    if (type != jt_object) return false;
    TRef<IJSONCursor> member = cursor.GetbyName((*FMatchKeys)[key]);
    if (!member) return false;
    if (key + 1 < FMatchKeys->size()) return Match(*member, key + 1, depth + 1);
    const TJSONType memberType = member->GetJSONType();
    // Containers are decided before GetasString is asked, by the same rule as in the binary form:
    // they match an empty wanted text only.
    if (memberType == jt_array || memberType == jt_object) return FValue->empty();
    return member->GetasString() == *FValue;
  }

  TBJSONCursorQuery& FResults;
  const std::vector<std::string>& FKeys;
  const std::vector<std::string>* FMatchKeys = nullptr;
  const std::string* FValue = nullptr;
  bool FExpandArrays = false;
};

}  // namespace

void BinaryQuery(TBJSONCursorQueryContext& results, std::int64_t offset,
                 const std::vector<std::string>& keys, bool expandArrays) {
  // Returning first saves building the walk. Results are appended to what `results` already holds,
  // so calls for several offsets gather in call order.
  if (keys.empty()) return;
  TBinaryWalk(results, keys).Query(offset, expandArrays);
}

void BinaryQueryWhere(TBJSONCursorQueryContext& results, std::int64_t offset,
                      const std::vector<std::string>& keys,
                      const std::vector<std::string>& matchKeys, const std::string& value) {
  // Empty keys are let through on purpose, since they select the start value itself or the
  // elements of a start array.
  TBinaryWalk(results, keys).QueryWhere(offset, matchKeys, value);
}

TRef<IJSONCursor> GenericQuery(IJSONCursor& cursor, const std::vector<std::string>& keys,
                               bool expandArrays) {
  // The result object is created before the walk, so a query that finds nothing returns an empty
  // array cursor, not null.
  TRef<TBJSONCursorQuery> results = MakeRef<TBJSONCursorQuery>();
  TGenericWalk(*results, keys).Query(cursor, expandArrays);
  return TRef<IJSONCursor>(results);
}

TRef<IJSONCursor> GenericQueryWhere(IJSONCursor& cursor, const std::vector<std::string>& keys,
                                    const std::vector<std::string>& matchKeys,
                                    const std::string& value) {
  TRef<TBJSONCursorQuery> results = MakeRef<TBJSONCursorQuery>();
  TGenericWalk(*results, keys).QueryWhere(cursor, matchKeys, value);
  return TRef<IJSONCursor>(results);
}

}  // namespace halyard
