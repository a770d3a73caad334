// The tabular-response builder: a FHS/BHS batch of "TBR" messages, each an acknowledgement, a
// query status, a column description and one row segment per result row.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Component.h"
#include "core/ebInterface.h"
#include "hl7/model/HL7RDTIntf.h"

namespace halyard {

class IBHS;
class IERR;
class IFHS;
class IMSA;
class IMSH;
class IQAK;
class IRDF;
class IVTQ;
class THL7ComboBase;
class THL7Message;
class THL7MsgTranslator;

class TdmTBR : public TComponent {
 public:
  explicit TdmTBR(TComponent* owner = nullptr);
  ~TdmTBR() override;

  THL7Message& HL7Message() const;
  THL7MsgTranslator& HL7Translator() const;

  // Starts an empty batch: FHS and BHS, no message, unfinished.
  void Clear();
  // Starts a new message (MSH "TBR", MSA-1 `msaResponse`, QAK with QAK-1 the query tag of `vtq`
  // when given, an ERR copied from `error` when given) and returns its RDF for the columns.
  TRef<IRDF> AddMessage(const std::string& msaResponse, const TRef<IVTQ>& vtq,
                        const TRef<IERR>& error);
  // A new row at the end of the current message.
  TRef<IRDT> AddRDT();
  // Closes the batch once (BTS, FTS) and returns its text.
  std::string Result();
  std::int32_t MessageCount() const;
  std::int32_t RDTCount() const { return FRDTCount; }

  TRef<IFHS> FHS() const;
  TRef<IBHS> BHS() const;
  // The segments of the current message; RDF, RDT and MSA fail an assertion before they exist,
  // QAK and ERR answer null.
  TRef<IMSH> MSH() const;
  TRef<IRDF> RDF() const;
  TRef<IRDT> RDT() const;
  TRef<IMSA> MSA() const;
  TRef<IQAK> QAK() const;
  TRef<IERR> ERR() const;

 private:
  std::unique_ptr<THL7ComboBase> FContainer;
  bool FFinished = false;
  std::int32_t FRDTCount = 0;
  std::int32_t RDT_IDX = -1;
  std::int32_t RDF_IDX = -1;
  std::int32_t MSA_IDX = -1;
  std::int32_t QAK_IDX = -1;
  std::int32_t ERR_IDX = -1;
};

}  // namespace halyard
