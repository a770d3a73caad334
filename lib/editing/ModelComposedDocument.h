// The document the main window composes, held in an editing model: the send road's parts read
// and write the model's segments, and the result message is the model's own.
#pragma once

#include "hl7client/send/ComposedDocument.h"

namespace halyard {

class THL7EditingModel;

// A new document over a new editing model set up for a result message.
TRef<IComposedDocument> CreateModelComposedDocument();
// The model behind a document made by CreateModelComposedDocument, else null.
THL7EditingModel* ComposedDocumentModel(IComposedDocument& document);

}  // namespace halyard
