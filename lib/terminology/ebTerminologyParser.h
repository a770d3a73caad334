// The terminology query language: texts such as child of [73211009], not child of
// [tlPharmProduct], search phrase ['heart attack'] or query( terminology , ... ) read into an
// ISMQuery that the concept searches run.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "core/StringList.h"
#include "core/ebInterface.h"
#include "hl7/model/HL7SegmentViews.h"

namespace halyard {

inline constexpr const char* kInvalidConceptID = "Invalid Concept ID";

enum class TExpressionType : std::int32_t {
  etNone,
  etSynonym,
  etHasRelation,
  etWithTarget,
  etChildOf,
  etParentOf,
  etHasAncestor,
  etHasDescendant,
  etTopLevelConcept,
  etInSubSet,
  etInExtension,
  etSearchPhrase,
  etStructured
};

// What the parser's actions see: the expression being read and the query being filled.
class ITerminologyStack : public virtual IInterface {
 public:
  virtual TExpressionType GetExpressionType() = 0;
  virtual void AddConceptID(const std::string& conceptID) = 0;
  // Adds the expression read to the query and clears the item state.
  virtual void AddQueryItem() = 0;
  virtual bool GetNegateEntry() = 0;
  virtual std::string GetSearchString() = 0;
  virtual bool GetStructured() = 0;
  virtual std::string GetTerminologyID() = 0;
  virtual void SetExpressionType(TExpressionType value) = 0;
  virtual void SetNegateEntry(bool value) = 0;
  virtual void SetSearchString(const std::string& value) = 0;
  virtual void SetStructured(bool value) = 0;
  virtual void SetTerminologyID(const std::string& value) = 0;
};

class ITerminologyReader : public virtual IInterface {
 public:
  // The query the text describes; a syntax error, an unknown name or an expression without
  // the identifiers it needs raises, and no query is given.
  virtual TRef<ISMQuery> ParseTerminologyQuery(const std::string& query) = 0;
};

// The item state of one parse, filling one query.
class TTerminologyItemState : public TebInterfacedObject, public virtual ITerminologyStack {
 public:
  explicit TTerminologyItemState(TRef<ISMQuery> query) : FCurrentQuery(std::move(query)) {}

  TExpressionType GetExpressionType() override { return FExpressionType; }
  void AddConceptID(const std::string& conceptID) override { FConceptList.Add(conceptID); }
  void AddQueryItem() override;
  bool GetNegateEntry() override { return FNegateEntry; }
  std::string GetSearchString() override { return FSearchString; }
  bool GetStructured() override { return FStructured; }
  std::string GetTerminologyID() override { return FTerminologyID; }
  void SetExpressionType(TExpressionType value) override { FExpressionType = value; }
  void SetNegateEntry(bool value) override { FNegateEntry = value; }
  void SetSearchString(const std::string& value) override { FSearchString = value; }
  void SetStructured(bool value) override { FStructured = value; }
  void SetTerminologyID(const std::string& value) override { FTerminologyID = value; }

  // Id `index` of the concept list as an attribute code ("" for a name that is none).
  std::string RelationshipAt(std::int32_t index);
  // Id `index` as a concept: digits or a text with "-C" as they are, else a hierarchy's name
  // (ESNOMEDException "Unknown Top Level Concept" for a name that is none).
  std::string ConceptAt(std::int32_t index);

 private:
  void ClearItem();

  TStringList FConceptList;
  TExpressionType FExpressionType = TExpressionType::etNone;
  bool FNegateEntry = false;
  TRef<ISMQuery> FCurrentQuery;
  std::string FSearchString;
  bool FStructured = false;
  std::string FTerminologyID;
};

// Every parse keeps its state in an object of its own, so threads may parse at once; a nested
// parse on one thread fails with "Parsing recursion is not allowed". The last search string
// and terminology id read are kept between parses.
class TTerminologyReader : public TebInterfacedObject, public virtual ITerminologyReader {
 public:
  TRef<ISMQuery> ParseTerminologyQuery(const std::string& query) override;
  std::string SearchString();
  std::string TerminologyID();

 private:
  std::mutex FLock;  // guards the two fields below
  std::string FSearchString;
  std::string FTerminologyID;
};

// The process's reader, made on first use; released by ReleaseTerminologyReader.
TRef<ITerminologyReader> TerminologyReader();
void ReleaseTerminologyReader();
// The item state of the parse running on the calling thread; null outside a parse.
ITerminologyStack* TerminologyStack();

}  // namespace halyard
