// The security-token remote call.
#include "hl7client/GetSecurityToken.h"

#include "core/Exception.h"
#include "core/ebLogIntf.h"
#include "core/FrameworkLog.h"
#include "hl7/IMSHGen.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/util/HL7RegistrarCallsIntf.h"
#include "hl7client/HL7SPRProcess.h"

namespace halyard {

bool TGetSecurityToken::ExecuteInCallingThread() {
  try {
    THL7SPRCreate call;
    call.BuildSPRMessage("Z01", kSecurityTokenQueryTag, kSecurityTokenProcedure);
    call.Execute(THL7MessageType::mtORU_R, "DEFAULT");
    TSecurityToken token;
    if (call.RDT_Count() > 0) {
      TRef<IRDT> row = call.GetRDT(0);
      token.UserList = row->GetField_Value(0);
      token.EncodedUserLevel = row->GetField_Value(1);
    }
    if (call.RDT_Count() > 1) {
      TRef<IHL7RegistrarCalls> registrar = HL7RegistrarCalls();
      TRef<IRDT> identity = call.GetRDT(1);
      registrar->SetReloadAFandAAonConfigChanges(false);
      if (TRef<IMSH> msh = call.MSH()) registrar->SetMyServerSendingApplication(msh->GetSending_Application());
      if (!identity->GetField_Value(0).empty())
        registrar->SetMyAssigningFacility(MakeRef<TDefaultHD>(
            identity->GetField_Value(0), identity->GetField_Value(1), identity->GetField_Value(2)));
      if (!identity->GetField_Value(3).empty())
        registrar->SetMyAssigningAuthority(MakeRef<TDefaultHD>(
            identity->GetField_Value(3), identity->GetField_Value(4), identity->GetField_Value(5)));
    }
    FSecurityToken = token;
    return true;
  } catch (const Exception& e) {
    if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, "TGetSecurityToken", false);
    return false;
  }
}

}  // namespace halyard
