// Stored-procedure requests as producers: the SPQ call with its SPR and input parameters, the
// check of its one-message tabular reply (QAK, RDF, RDT rows), the calls keyed by an entity
// identifier and the retrieval of a result's comments as a sequence of OBX segments.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7client/lookups/HL7Producer.h"
#include "hl7client/lookups/SPRReply.h"

namespace halyard {

class IHL7EI;
class IMSH;
class IOBX;
class IRDF;
class ISPR;

inline constexpr const char* kExpectingMSHSegment = "Expecting MSH segment";
inline constexpr const char* kExpectingRDFSegment = "Expecting RDF segment";
inline constexpr const char* kExpectingRDTSegment = "Expecting RDT segment";
inline constexpr const char* kResultCommentTrigger = "Z18";
inline constexpr const char* kResultCommentQueryTag = "COMMENT";
inline constexpr const char* kResultCommentProcedure = "COMMENTER_EXECUTE";

class TSPRBase : public TRDTProducer {
 public:
  TSPRBase(std::int32_t token, THL7MessageType messageType);

  void Clear() override;
  // Empties the message and adds MSH ("SPQ", `triggerEvent`, now) and SPR (`queryTag`, the
  // procedure).
  TRef<ISPR> BuildSPRMessage(const std::string& triggerEvent, const std::string& queryTag,
                             const std::string& procedureName);
  // A further SPR-4 repetition: the name, then its value (or values).
  void AddInputParam(const std::string& fieldName, const std::string& value);
  void AddInputParams(const std::string& fieldName, const std::vector<std::string>& params);

  // The reply's parts, after the check; a part the reply lacks is an assertion failure.
  TRef<IMSH> GetMSH();
  TRef<IRDF> GetRDF();
  // Row `index` (0-based) counted from the first RDT.
  TRef<IRDT> GetRDT(std::int32_t index);
  std::int32_t RDT_Count() const { return FReply.RDT_Count; }
  std::int32_t RDF_Index() const { return FReply.RDF_Index; }
  std::int32_t RDT_Start() const { return FReply.RDT_Start; }
  // Row `rowIndex`'s value of the first column described as `fieldName` (any case); "" for a row
  // or a column that is not there.
  std::string GetFieldValue(std::int32_t rowIndex, const std::string& fieldName);

 protected:
  void ProcessResponse() override;
  // Exactly one message (EHL7ValidationError before any segment is read); from the third
  // segment a QAK whose status is neither "OK" nor "NF" raises EHL7FailedMethod, an ERR raises
  // the exception it names, the RDF and the rows are noted.
  void CheckResponse() override;

 private:
  TSPRReplyIndex FReply;
};

// A stored-procedure call about the entity its identifier names (a copy is kept as GetID).
class TEIBaseProducer : public TSPRBase {
 public:
  TEIBaseProducer(std::int32_t token, const TRef<IHL7EI>& ei);
};

// The OBX segments of a reply, in order, with a cursor (GetOBX: null outside the list).
class TOBXSequence : public TebInterfacedObject, public virtual IOBXSequence {
 public:
  TRef<IOBX> GetOBX() override;
  std::int32_t GetOBXCount() override;
  std::int32_t GetOBXIndex() override;
  void SetOBXIndex(std::int32_t value) override;
  void Add(const TRef<IOBX>& obx);
  // EListError for an index outside the list.
  TRef<IOBX> Item(std::int32_t index);

 private:
  std::mutex FLock;
  std::vector<TRef<IOBX>> FItems;
  std::int32_t FIndex = 0;
};

// The comments attached to a result: the reply's OBX segments as a TOBXSequence, its server
// response.
class TResultCommentRetrieve : public TEIBaseProducer {
 public:
  explicit TResultCommentRetrieve(const TRef<IHL7EI>& ei);

 protected:
  void ProduceHL7Now() override;
  void ProcessResponse() override;
};

}  // namespace halyard
