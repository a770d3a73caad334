// The repository windows' tests: the fake "DEFAULT" server of the repository-client tests with
// the GELLO registrations the repository's texts compile against, and an index of two texts.
#pragma once

#include <string>

#include "cds/ds_repository_fixture.h"
#include "gello/Gello_rev2a_norwReduce.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/ebOCLImpl.h"
#include "ui/UiTestSupport.h"

namespace halyard {

class TGelloRepositoryTest : public TDSRepositoryTest {
 protected:
  void SetUp() override {
    TDSRepositoryTest::SetUp();
    EnsureApplication();
    RegisterISO21090();
    CreateOCLRegistry();
    RegisterGello();
  }
  void TearDown() override {
    ReleaseOCLRegistry();
    TDSRepositoryTest::TearDown();
  }
};

// The "QAP_GELLO" index of "Renal function" (key 31) and "Diabetes control" (key 32).
inline std::string GelloRepositoryIndexReply() {
  return DSReply(
      "RDT|QAP_GELLO|<QAP_GELLOList>"
      "<fileItem><gello db_key=\"31\" id=\"QAP_GELLO:EGFR\\S\\\\S\\LN\" title=\"Renal function\" version=\"10\" revision=\"2\"/></fileItem>"
      "<fileItem><gello db_key=\"32\" id=\"QAP_GELLO:HBA1C\\S\\\\S\\LN\" title=\"Diabetes control\" version=\"2\" revision=\"7\"/></fileItem>"
      "</QAP_GELLOList>\r");
}

}  // namespace halyard
