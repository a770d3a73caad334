// The client of the messaging server's terminology service: every SNOMED CT, ICD-10-AM, MBS and
// LOINC question is one master-file query MFQ^M03 (an MSH and a QRD whose QRD-4 names the kind),
// answered by MSA, ERR on failure and one RDT per row. Most SNOMED CT kinds are answered from the
// reply file cache when they can be, and their fresh replies stored there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7client/calls/HL7Combo.h"
#include "terminology/ebSMTypes.h"

namespace halyard {

inline constexpr const char* kUnknownCodingScheme = "Unknown Coding Scheme";
inline constexpr const char* kNeedDescriptionType = "Must pass in at least one description type";

// One query at a time: each operation empties the container first, so the rows of the previous
// one are gone. "" or "DEFAULT" as a server is the container's ServerName. Errors reported by the
// server raise from CheckForErrors (nothing is cached then); transport failures pass unchanged.
// Broken preconditions fail assertions.
class TMFQSnomed : public THL7Combo {
 public:
  explicit TMFQSnomed(TComponent* owner = nullptr);

  // Empties the message and forgets the rows.
  void Clear() override;

  // ---- SNOMED CT (the file cache first, except where said)
  // QRD-9: every registered top-level code, coding system "SNOMEDCT".
  std::int32_t AllTopLevelConcepts(const std::string& server);
  std::int32_t LOINCtoSNOMED(const std::string& loincCode, const std::string& server);
  // Not cached.
  void BuildTreeForConcept(const std::string& conceptCode, bool conceptAtRoot,
                           const std::string& server);
  std::int32_t DoConceptSearch(const TRef<ISMQuery>& query, const std::string& server);
  std::int32_t DoRealtionshipSearch(const std::string& conceptCode,
                                    const TStringList& relationshipCodes, std::int32_t maxMatches,
                                    const std::string& server);
  // Column 3 of every row goes to the list when one is given.
  void DoRealtionshipTypeSearch(const std::string& conceptCode, const std::string& qualifierCode,
                                TStringList* list, const std::string& server);
  std::int32_t DoSnomedCanonicalForm(const std::string& conceptCode, bool verbose,
                                     const std::string& server);
  std::int32_t GetSMChildren(const std::string& conceptCode, const std::string& server);
  std::int32_t GetAttributes(const TRef<ISMAttributeQuery>& query, const std::string& server);
  void ImmediateParents(const std::string& conceptCode, const std::string& server);
  // The only row of the reply, else null. The coding scheme picks QRD-9's coding system.
  TRef<IRDT> RetrieveConcept(const std::string& code, TsmCodingScheme scheme,
                             const std::string& server);
  // Column 0 of every row goes to the list (required).
  void RetrieveParents(const std::string& conceptCode, TStringList* list,
                       const std::string& server);
  // Column 0 of the only row, else "UNKNOWN". Not cached.
  std::string SnomedVersion(const std::string& server);
  std::int32_t SynonymOf(const std::string& conceptCode, const std::string& server);
  std::int32_t SynonymOf(const std::string& conceptCode, const TStringList& descriptionTypes,
                         const std::string& server);
  // Not cached; on "DEFAULT".
  std::int32_t DoSnomedToICD10(const std::string& conceptCode);
  // Column 0 of every row goes to the list. Not cached; on "DEFAULT".
  std::int32_t DoWordEqivalents(const std::string& word, TStringList& list);

  // ---- ICD-10-AM and MBS (never cached)
  std::int32_t DoICD10Search(std::int32_t maxMatches, const std::string& searchText,
                             const std::string& server);
  // The query's QRD with QRD-7 and QRD-4 replaced; on "DEFAULT".
  std::int32_t DoICD10Search(std::int32_t maxMatches, const TRef<ISMQuery>& query);
  std::int32_t DoICD10ByCode(const std::string& code);
  std::int32_t DoICD10Children(const std::string& code);
  std::int32_t DoICD10ProcedureChildren(const std::string& code);
  std::int32_t DoICDTopLevelConcepts();
  std::int32_t DoICDTopLevelProcedures();
  std::int32_t MBSSearch(std::int32_t maxMatches, const std::string& searchText,
                         const std::string& server);
  std::int32_t MBSTopLevelConcepts();
  // QRD-1 is today with the zone offset.
  std::int32_t MBSChildren(const std::string& itemCode, const std::string& level);

  // ---- The reply
  // The RDT segments of the reply, in order.
  std::int32_t RDTCount() const { return static_cast<std::int32_t>(FRows.size()); }
  TRef<IRDT> GetRDT(std::int32_t index) const;
  // Column 2 of every row goes to the list.
  void ReadFullyDefinedNames(TStringList& list);
  // Raises for an ERR anywhere in the reply, and for an MSA-1 other than "AA" (from the ERR that
  // follows it, else EHL7FailedMethod with MSA-6's text); then lists the RDT rows.
  void CheckForErrors() override;

 private:
  // Empties the container and adds MSH (MFQ^M03) and QRD with its query ID.
  TRef<IQRD> NewQuery(const char* queryID);
  // Answers from the file cache when `cached` and it can, else sends and, when `cached`, stores
  // the checked reply.
  void Send(const TRef<IQRD>& qrd, const std::string& server, bool cached);
  std::int32_t SendCounted(const TRef<IQRD>& qrd, const std::string& server, bool cached);
  void AddColumnToList(std::int32_t column, TStringList& list);

  std::vector<TRef<IRDT>> FRows;
};

}  // namespace halyard
