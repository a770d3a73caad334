// A patient's record (HL7_v2_VMR_V1::SinglePatient) as a model data file of HL7 v2 messages:
// read with the HL7 v2 to VMR conversion, written as one ORU result by the record writer.
#pragma once

#include <string>

#include "cds/modeldata/GelloDataIO.h"

namespace halyard {

inline constexpr const char* kVMRUnableToWriteModel = "Unable to write model";

class TVMRv2HL7ModelInputOutput : public TebInterfacedObject, public virtual IModelDataInputOutput {
 public:
  std::string GetFileDescription() override { return "HL7v2 VMR HL7 file"; }
  std::string GetFileExtension() override { return ".oru"; }
  // The record of the file's (or stream's) messages, read whole; the class and the errors list
  // are not used (failures raise).
  TRef<IRTTIClassInstance> ReadModelData(const TRef<IRTTIClass>& aClass,
                                         const std::string& fileName, TStringList& errors) override;
  TRef<IRTTIClassInstance> ReadModelData(const TRef<IRTTIClass>& aClass, TStream& stream,
                                         TStringList& errors) override;
  // Exactly the record class the VMR package registered.
  bool SupportsReadForModel(const TRef<IRTTIClass>& aClass) override;
  bool SupportsWriteForModel(const TRef<IRTTIClassInstance>& aClassInstance) override;
  // Any other instance raises kVMRUnableToWriteModel before anything is made or written.
  void WriteModelData(const TRef<IRTTIClassInstance>& data, const std::string& fileName,
                      TStringList& errors) override;
  void WriteModelData(const TRef<IRTTIClassInstance>& data, TStream& stream,
                      TStringList& errors) override;

  // The one object of this format kept for the registry: RegisterFilter makes and registers it,
  // UnRegisterFilter unregisters and drops it (nothing when none is kept).
  static void RegisterFilter();
  static void UnRegisterFilter();
  static TRef<IModelDataInputOutput> RegisteredFilter();
};

}  // namespace halyard
