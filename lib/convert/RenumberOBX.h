// OBX set IDs of a translator's current message numbered from 1 within each OBR.
#pragma once

namespace halyard {

class THL7MsgTranslator;

inline constexpr const char* kRenumberNeedsIndividualMessages =
    "RenumberOBXsInCurrentMessage relies on True = AHL7Translator.IndividualMessages";

// Each OBR starts the count again; OBX before the first OBR count from 1 too, and other segments
// between OBX segments do not break the count.
void RenumberOBXsInCurrentMessage(THL7MsgTranslator& translator);

}  // namespace halyard
