// The thread report's builder over the tabular-response batch.
#include "hl7/model/ThreadReportTBR.h"

#include <memory>

#include "ebobj/ebThread.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IERRGen.h"
#include "hl7/IQAKGen.h"
#include "hl7/IRDFGen.h"
#include "hl7/IVTQGen.h"
#include "hl7/model/dmTBR.h"

namespace halyard {
namespace {

class TThreadReportTBRRDF : public TebInterfacedObject, public virtual IThreadReportRDF {
 public:
  explicit TThreadReportTBRRDF(TRef<IRDF> rdf) : FRDF(std::move(rdf)) {}
  void SetNumber_Cols_Per_Row(const std::string& value) override {
    FRDF->SetNumber_Cols_Per_Row(value);
  }
  void SetColumn_Desc(int index, const std::string& name, const std::string& dataType,
                      const std::string& maximumWidth) override {
    TRef<IHL7RCD> description = FRDF->GetColumn_Desc(index);
    description->SetHL7ItemNumber(name);
    description->SetHL7DataType(dataType);
    description->SetMaximumColumnWidth(maximumWidth);
  }

 private:
  TRef<IRDF> FRDF;
};

class TThreadReportTBRRDT : public TebInterfacedObject, public virtual IThreadReportRDT {
 public:
  explicit TThreadReportTBRRDT(TRef<IRDT> rdt) : FRDT(std::move(rdt)) {}
  void SetField_Value(int index, const std::string& value) override {
    FRDT->SetField_Value(index, value);
  }

 private:
  TRef<IRDT> FRDT;
};

class TThreadReportTBRBuilder : public TebInterfacedObject, public virtual IThreadReportBuilder {
 public:
  TThreadReportTBRBuilder() { FTBR.Clear(); }
  TRef<IThreadReportRDF> AddMessage(const std::string& acknowledgementCode) override {
    return MakeRef<TThreadReportTBRRDF>(FTBR.AddMessage(acknowledgementCode, nullptr, nullptr));
  }
  void SetQuery_Tag(const std::string& value) override {
    if (TRef<IQAK> qak = FTBR.QAK()) qak->SetQuery_Tag(value);
  }
  void SetQuery_Response_Status(const std::string& value) override {
    if (TRef<IQAK> qak = FTBR.QAK()) qak->SetQuery_Response_Status(value);
  }
  TRef<IThreadReportRDT> AddRDT() override {
    return MakeRef<TThreadReportTBRRDT>(FTBR.AddRDT());
  }
  std::string Result() override { return FTBR.Result(); }

 private:
  TdmTBR FTBR;
};

}  // namespace

void InstallThreadReportTBR() {
  SetThreadReportHL7Support(
      [] { return TRef<IThreadReportBuilder>(MakeRef<TThreadReportTBRBuilder>()); }, nullptr);
}

}  // namespace halyard
