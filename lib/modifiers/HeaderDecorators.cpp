// The header decorators: each walks the segments the translator shows and edits them in place.
#include "modifiers/HeaderDecorators.h"

#include "collections/HDValue.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/IBHSGen.h"
#include "hl7/IFHSGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "modifiers/DecoratorClasses.h"

namespace halyard {

std::string TRemoveBatchNumbers::ModifyMessage(THL7MsgTranslator*& translator,
                                               bool singleMessageOnly) {
  translator->GetHL7Message()->SetRewritable(true);
  const std::int32_t count = translator->GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = translator->GetSegmentName(index);
    if (name == "MSH") {
      TRef<IMSH> msh;
      if (translator->RetrieveSegment<IMSH>(index, msh)) msh->SetSequence_Number({});
      if (singleMessageOnly) break;
    } else if (name == "FHS") {
      TRef<IFHS> fhs;
      if (translator->RetrieveSegment<IFHS>(index, fhs)) fhs->SetControl_ID({});
    } else if (name == "BHS") {
      TRef<IBHS> bhs;
      if (translator->RetrieveSegment<IBHS>(index, bhs)) bhs->SetControl_ID({});
    }
  }
  return {};
}

std::string TSetMSHIDToQuandrel::ModifyMessage(THL7MsgTranslator*& translator,
                                               bool singleMessageOnly) {
  const TRef<IHL7HD> quandrel =
      MakeRef<TDefaultHD>(kQuandrelFacility, kQuandrelFacility, kQuandrelFacilityType);
  const std::int32_t count = translator->GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (translator->GetSegmentName(index) != "MSH") continue;
    TRef<IMSH> msh;
    if (translator->RetrieveSegment<IMSH>(index, msh))
      AssignHD(quandrel, msh->GetSending_Facility(), THL7Version::hl7v_unknown);
    if (singleMessageOnly) break;
  }
  return {};
}

std::string TSetMSHSendingFacilityToOBRValue::ModifyMessage(THL7MsgTranslator*& translator, bool) {
  TRef<IMSH> header;
  const std::int32_t count = translator->GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = translator->GetSegmentName(index);
    if (name == "MSH") {
      translator->RetrieveSegment<IMSH>(index, header);
    } else if (name == "OBR") {
      if (!header) throw EAssertionFailed(kNoMSHToAssignFacility + std::to_string(index));
      TRef<IOBR> obr;
      if (!translator->RetrieveSegment<IOBR>(index, obr)) continue;
      const TRef<IHL7EI> filler = obr->GetFiller_Order_No();
      if (filler && !Trim(filler->GetNameSpaceID()).empty())
        AssignHD(filler, header->GetSending_Facility(), THL7Version::hl7v_unknown);
    }
  }
  return {};
}

void RegisterHeaderDecorators() {
  RegisterDecoratorClass<TRemoveBatchNumbers>("TRemoveBatchNumbers");
  RegisterDecoratorClass<TSetMSHIDToQuandrel>("TSetMSHIDToQuandrel");
  RegisterDecoratorClass<TSetMSHSendingFacilityToOBRValue>("TSetMSHSendingFacilityToOBRValue");
}

}  // namespace halyard
