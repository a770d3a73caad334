// The tabular-response builder.
#include "hl7/model/dmTBR.h"

#include "core/Exception.h"
#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/IBHSGen.h"
#include "hl7/IERRGen.h"
#include "hl7/IFHSGen.h"
#include "hl7/IMSAGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IQAKGen.h"
#include "hl7/IRDFGen.h"
#include "hl7/IVTQGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {
namespace {

// The segment at `index` of the current message as I (an assertion when there is none).
template <class I>
TRef<I> SegmentAt(THL7MsgTranslator& translator, std::int32_t index) {
  HALYARD_ASSERT(index >= 0, "Assertion failure");
  TRef<I> segment = Supports<I>(translator.GetSegment(index));
  HALYARD_ASSERT(segment != nullptr, "Assertion failure");
  return segment;
}

template <class I>
TRef<I> SegmentOrNull(THL7MsgTranslator& translator, std::int32_t index) {
  return index < 0 ? nullptr : Supports<I>(translator.GetSegment(index));
}

}  // namespace

TdmTBR::TdmTBR(TComponent* owner)
    : TComponent(owner), FContainer(std::make_unique<THL7ComboBase>()) {
  THL7Message& message = FContainer->HL7Message();
  message.SetName("HL7Message");
  message.SetField_Sep("|");
  message.SetComponent_Sep("^");
  message.SetRepetition_Sep("~");
  message.SetEscape_Char("\\");
  message.SetSubComponent_Sep("&");
  message.SetReadDelimitors(false);
  FContainer->HL7Decoder().SetName("HL7Translator");
  Clear();
}

TdmTBR::~TdmTBR() = default;

THL7Message& TdmTBR::HL7Message() const {
  return FContainer->HL7Message();
}

THL7MsgTranslator& TdmTBR::HL7Translator() const {
  return FContainer->HL7Decoder();
}

void TdmTBR::Clear() {
  FContainer->Clear();
  RDT_IDX = RDF_IDX = MSA_IDX = QAK_IDX = ERR_IDX = -1;
  FRDTCount = 0;
  THL7MsgTranslator& translator = HL7Translator();
  translator.SetIndividualMessages(false);
  FContainer->AddSegment("FHS");
  FContainer->AddSegment("BHS");
  translator.SetIndividualMessages(true);
  FFinished = false;
}

TRef<IRDF> TdmTBR::AddMessage(const std::string& msaResponse, const TRef<IVTQ>& vtq,
                              const TRef<IERR>& error) {
  HALYARD_ASSERT(!FFinished, "Assertion failure");
  THL7MsgTranslator& translator = HL7Translator();
  TRef<IMSH> msh = Supports<IMSH>(FContainer->AddSegment("MSH"));
  RDT_IDX = ERR_IDX = -1;
  TRef<IMSA> msa = Supports<IMSA>(FContainer->AddSegment("MSA"));
  MSA_IDX = translator.GetCount() - 1;
  msa->SetAcknowledgement_Code(msaResponse);
  TRef<IQAK> qak = Supports<IQAK>(FContainer->AddSegment("QAK"));
  QAK_IDX = translator.GetCount() - 1;
  if (vtq) qak->SetQuery_Tag(vtq->GetQuery_Tag());
  if (error) {
    TRef<IERR> err = Supports<IERR>(FContainer->AddSegment("ERR"));
    ERR_IDX = translator.GetCount() - 1;
    // The given error's fields travel in the reply; an empty ERR would tell the reader nothing.
    AssignERR(error, err, true);
  }
  TRef<IRDF> rdf = Supports<IRDF>(FContainer->AddSegment("RDF"));
  RDF_IDX = translator.GetCount() - 1;
  TRef<IHL7MSG> type = msh->GetMessage_Type();
  type->SetMessageType("TBR");
  type->SetTriggerEvent("");
  return rdf;
}

TRef<IRDT> TdmTBR::AddRDT() {
  HALYARD_ASSERT(!FFinished, "Assertion failure");
  TRef<IRDT> rdt = FContainer->AddRDT();
  RDT_IDX = HL7Translator().GetCount() - 1;
  ++FRDTCount;
  return rdt;
}

std::string TdmTBR::Result() {
  if (!FFinished) {
    HL7Translator().SetIndividualMessages(false);
    FContainer->AddSegment("BTS");
    FContainer->AddSegment("FTS");
    FFinished = true;
  }
  return FContainer->AsString();
}

std::int32_t TdmTBR::MessageCount() const {
  return HL7Translator().MessageCount();
}

TRef<IFHS> TdmTBR::FHS() const {
  return HL7Translator().FHS();
}

TRef<IBHS> TdmTBR::BHS() const {
  return HL7Translator().BHS();
}

TRef<IMSH> TdmTBR::MSH() const {
  return SegmentAt<IMSH>(HL7Translator(), 0);
}

TRef<IRDF> TdmTBR::RDF() const {
  return SegmentAt<IRDF>(HL7Translator(), RDF_IDX);
}

TRef<IRDT> TdmTBR::RDT() const {
  return SegmentAt<IRDT>(HL7Translator(), RDT_IDX);
}

TRef<IMSA> TdmTBR::MSA() const {
  return SegmentAt<IMSA>(HL7Translator(), MSA_IDX);
}

TRef<IQAK> TdmTBR::QAK() const {
  return SegmentOrNull<IQAK>(HL7Translator(), QAK_IDX);
}

TRef<IERR> TdmTBR::ERR() const {
  return SegmentOrNull<IERR>(HL7Translator(), ERR_IDX);
}

}  // namespace halyard
