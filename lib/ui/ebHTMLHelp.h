// The framework's help service: fetches help pages through the HL7 client and shows them in the
// help form; failures are shown to the user, never raised.
#pragma once

#include <functional>
#include <string>

#include "core/ebHelpIntf.h"
#include "ebobj/HL7MessageType.h"

namespace halyard {

// The HL7 client's general data request: fetches what `url` names from the server into `out`
// and gives its content type; failures raise. Help asks for master-file data (mtMASTER). The
// program's start installs the HL7 client's request; until then a request raises Exception "No
// HL7 client is available to fetch data".
using TGetUnspecifiedData =
    std::function<void(const std::string& url, TStream& out, std::string& contentType,
                       THL7MessageType messageType)>;
void SetGetUnspecifiedData(TGetUnspecifiedData request);
void GetUnspecifiedData(const std::string& url, TStream& out, std::string& contentType,
                        THL7MessageType messageType);

// Shows help pages in the help form.
class TebHTMLHelp : public TebInterfacedObject, public virtual IProvideHelp {
 public:
  // Fetches the page when a file of that name exists; shows "No Help Available" otherwise.
  void ShowHTMLHelp(const std::string& url) override;
  void ShowLocalHTML(const TStringList* list) override;
  void LoadImage(const std::string& url, TStream& stream) override;
};

}  // namespace halyard
