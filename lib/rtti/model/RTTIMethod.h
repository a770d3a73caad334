// TRTTIMethod: an operation of a model class or a free function of a package.
#pragma once

#include "rtti/model/RTTIClassIntf.h"
#include "rtti/model/RTTIElement.h"

namespace halyard {

class TRTTIMethod : public TRTTIElement, public virtual IRTTIMethod {
 public:
  // A null parameter list becomes a new empty one; a given list is shared, not copied.
  explicit TRTTIMethod(const std::string& name = std::string(),
                       const TRef<IRTTIClass>& resultType = nullptr,
                       const TRef<IRTTIElementList>& params = nullptr);
  ~TRTTIMethod() override;

  bool GetCollectionOp() override { return FCollectionOp; }
  TThunk GetMethodThunk() override { return FMethodThunk; }
  TRef<IRTTIElementList> GetParams() override { return FParams; }
  TRef<IRTTIClass> GetResultType() override { return FResultType; }
  TRef<IRTTIValue> GetResultValue() override { return FResultValue; }
  std::int32_t GetVmtIndex() override { return FVmtIndex; }
  bool SameSignature(const TRef<IRTTIMethod>& other) override;
  void SetCollectionOp(bool value) override { FCollectionOp = value; }
  void SetMethodThunk(TThunk value) override { FMethodThunk = value; }
  void SetParams(const TRef<IRTTIElementList>& value) override;
  void SetResultType(const TRef<IRTTIClass>& value) override { FResultType = value; }
  void SetResultValue(const TRef<IRTTIValue>& value) override { FResultValue = value; }
  void SetVmtIndex(std::int32_t value) override { FVmtIndex = value; }

  // Drops the result type and value and empties the parameter list without clearing the
  // parameters (a list shared with another method empties for both).
  void Clear() override;
  bool Compatible(const TRef<IRTTIClass>& aClass) override;
  bool Derives(const TRef<IRTTIClass>& aClass, const TRef<IRTTIElementList>& closure) override;
  void Resolve(const TRef<IRTTIScope>& scope) override;
  void WalkClasses(const TRef<IRTTIElementList>& closure) override;
  void SerializeParts(const TRef<IRTTISerializer>& serializer) override;
  std::string Print(TOutputStyle style, bool full, int indent) override;

 private:
  bool FCollectionOp = false;
  TThunk FMethodThunk;
  TRef<IRTTIElementList> FParams;
  TRef<IRTTIClass> FResultType;
  TRef<IRTTIValue> FResultValue;
  std::int32_t FVmtIndex = 0;
};

}  // namespace halyard
