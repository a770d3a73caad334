// A service-ID list bound to the messaging server.
#include "hl7client/calls/ServiceIDClient.h"

#include "hl7client/calls/HL7SPQConnection.h"

namespace halyard {

void TServiceIDClient::LoadFromFramework() {
  std::string text;
  {
    THL7SPQConnection connection;
    text = connection.ServiceIDRetrieve(Section());
  }
  SaveDataToFramework(text);
  LoadFromText(text);
}

void TServiceIDClient::SaveToFramework() {
  THL7SPQConnection connection;
  connection.ServiceIDSave(Section(), AsText());
}

}  // namespace halyard
