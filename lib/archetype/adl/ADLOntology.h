// The ontology of an ADL archetype read by code and extended with new terms: term texts per
// language, bindings per terminology, constraint texts and the header entries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archetype/adl/ADLArchetype.h"

namespace halyard {
class IZDE;
class TStringBuffer;
class TXMLNode;
}  // namespace halyard

// The ADL object model has a namespace of its own: its match kinds share names with the
// framework's log message types.
namespace halyard::adl {

enum TadlTermType : std::uint8_t { ttDefinition, ttBinding };

// One text or binding of a concept. A binding's value is "[" terminology "::" code "]".
class TTermItem {
 public:
  std::string Description;
  // The language of a definition or the terminology of a binding.
  std::string Qualifier;
  TadlTermType TermType = ttDefinition;
  std::string TermValue;
};

class ITermList : public virtual IInterface {
 public:
  virtual TTermItem* GetItems(int index) = 0;
  virtual TTermItem* AddItem(std::string_view qualifier, std::string_view value,
                             std::string_view description, TadlTermType termType) = 0;
  virtual void Clear() = 0;
  virtual int Count() = 0;
};

class TTermList : public TebInterfacedObject, public ITermList {
 public:
  TTermItem* GetItems(int index) override;
  TTermItem* AddItem(std::string_view qualifier, std::string_view value,
                     std::string_view description, TadlTermType termType) override;
  void Clear() override { FItems.clear(); }
  int Count() override { return static_cast<int>(FItems.size()); }

 private:
  std::vector<std::unique_ptr<TTermItem>> FItems;
};

class TOntologyManager : public TADLAggregated {
 public:
  // The section is required (assertion error).
  TOntologyManager(IArchetype* controller, TdADL* dADL);

  // The at-code under which the list's terms stand: the code of the first term found or added;
  // terms that had to be added get that code. Builds the headers when missing.
  std::string AddTerms(ITermList& termList);
  // Each line "scheme(qualifier)=text" adds a definition under `termIdentifier`.
  void AddTerm(const std::vector<std::string>& termList, std::string& termIdentifier);
  void AvailableLanguages(std::vector<std::string>& list) const;
  void AvailableTerminologies(std::vector<std::string>& list) const;
  // The "items" node of the scheme and qualifier, made with the levels above it when missing.
  TdADLStatement* FindTopLevelStatement(std::string_view codingScheme,
                                        std::string_view qualifier);
  // The terminologies, looked up once.
  const std::vector<std::string>& Bindings();
  std::string TermCode(std::string_view term, std::string_view qualifier) const;
  std::string TermDescription(std::string_view term, std::string_view qualifier) const;
  std::string TermDisplayString(std::string_view term, std::string_view qualifier) const;
  void UpdateHeaders();
  bool HeadersBuilt() const;
  void BuildHeaders();

 private:
  std::string NextCode();
  // Adds a definition unless its text is there; `result` becomes the code when empty.
  void AddDefinition(std::string_view qualifier, std::string_view codingScheme,
                     std::string_view text, std::string_view description, std::string& result);
  void QualifiersOf(std::string_view codingScheme, std::vector<std::string>& list) const;
  TdADLStatement* FindEntry(std::string_view section, std::string_view qualifier,
                            std::string_view term) const;
  std::string EntryText(std::string_view term, std::string_view qualifier,
                        std::string_view leafName) const;

  std::vector<std::string> FBindings;
  bool FBindingsRead = false;
  TdADL* FdADL;
  std::int32_t FTermCounter = 0;
};

}  // namespace halyard::adl
