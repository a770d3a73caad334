#include "XML/RegisterXML.h"

#include "XML/LibxmlSetup.h"

namespace halyard {

void RegisterXML() {
  RegisterXMLClasses();
}

}  // namespace halyard
