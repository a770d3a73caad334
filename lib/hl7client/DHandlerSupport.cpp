// What the received-message handlers share.
#include "hl7client/DHandlerSupport.h"

#include "hl7/HL7DataTypesGen.h"
#include "hl7/IERRGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {

// Sets the standard HL7 delimiters and puts the field, component, repeat and subcomponent
// positions back to 0.
void SetHandlerDelimiters(THL7Message& message) {
  message.SetComponent_Sep("^");
  message.SetEscape_Char("\\");
  message.SetField_Sep("|");
  message.SetRepetition_Sep("~");
  message.SetSubComponent_Sep("&");
  message.SetHL7Field(0);
  message.SetHL7Component(0);
  message.SetHL7RepeatNo(0);
  message.SetHL7SubComponent(0);
  message.SetReadDelimitors(false);
}

// Walks the segments in order and throws at the first ERR. An MSH before it has by then set
// `messageType`, so a caller that catches the exception still has the type; without a readable MSH
// the argument keeps its value.
void CheckForErrorReply(THL7Translator& translator, std::string& messageType) {
  const std::int32_t count = translator.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = translator.GetSegmentName(index);
    if (name == "ERR") {
      TRef<IERR> err = HandlerSegment<IERR>(translator, index);
      // An ERR without any error code still counts as a failure and gets the general text.
      // Otherwise only the first code's text is reported.
      if (!err || err->GetError_Code_Count() == 0)
        throw EHL7ResponseException(kUnspecifiedServerError);
      throw EHL7ResponseException(err->GetError_Code(0)->GetCodeIdentifyingError()->GetText());
    }
    if (name == "MSH") {
      if (TRef<IMSH> msh = HandlerSegment<IMSH>(translator, index))
        messageType = msh->GetMessage_Type()->GetMessageType();
    }
  }
}

}  // namespace halyard
