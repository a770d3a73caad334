// Consumer medicine information from the server: a product's list of leaflets, and one leaflet as
// PDF bytes or HTML text; the list as records for a choice of documents.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Streams.h"
#include "core/StringList.h"
#include "core/ebInterface.h"

namespace halyard {

enum TConsumerMedicinesInformationType { cmiHTML, cmiPDF };

// One line per document of the product's list, "code,type,title"; false (the list untouched) when
// the reply lists none.
bool GetCMIListLines(const std::string& ProdCode, const std::string& FormCode, TStringList& lines);
// The PDF document's bytes in a new stream at its start; false and no stream when the reply holds
// no document or one with another code.
bool GetCMIPDFStream(const std::string& CMICode, std::unique_ptr<TStream>& stream);
// The HTML document as text; false and "" for another code or an empty text.
bool GetCMIHTMLText(const std::string& CMICode, std::string& text);
// The same two fetches under the names the drug screens use.
bool RetrieveCMIPDF(const std::string& CMICode, std::unique_ptr<TStream>& stream);
bool RetrieveCMIHTML(const std::string& CMICode, std::string& text);

class IConsumerMedicinesInformation : public virtual IInterface {
 public:
  virtual std::string GetTitle() = 0;
  virtual void SetTitle(const std::string& value) = 0;
  virtual TConsumerMedicinesInformationType GetCMIType() = 0;
  virtual void SetCMIType(TConsumerMedicinesInformationType value) = 0;
  virtual std::string GetCode() = 0;
  virtual void SetCode(const std::string& value) = 0;
};

class TConsumerMedicinesInformation : public TebInterfacedObject,
                                      public virtual IConsumerMedicinesInformation {
 public:
  std::string GetTitle() override { return FTitle; }
  void SetTitle(const std::string& value) override { FTitle = value; }
  TConsumerMedicinesInformationType GetCMIType() override { return FType; }
  void SetCMIType(TConsumerMedicinesInformationType value) override { FType = value; }
  std::string GetCode() override { return FCode; }
  void SetCode(const std::string& value) override { FCode = value; }

 private:
  std::string FTitle;
  TConsumerMedicinesInformationType FType = cmiHTML;
  std::string FCode;
};

class IConsumerMedicinesInformationList : public virtual IInterface {
 public:
  virtual TRef<IConsumerMedicinesInformation> GetCMI(std::int32_t index) = 0;
  virtual std::int32_t GetCount() = 0;
  virtual void SetProdCode(const std::string& value) = 0;
};

class TConsumerMedicinesInformationList : public TebInterfacedObject,
                                          public virtual IConsumerMedicinesInformationList {
 public:
  TConsumerMedicinesInformationList() = default;
  // Fetches the product's list at once.
  TConsumerMedicinesInformationList(std::string AProdCode, std::string AFormCode);

  // Refills the list from the server; lines it cannot read are left out.
  void Execute();
  // Refills the list from list lines as GetCMIListLines gives them.
  void LoadLines(const TStringList& lines);

  TRef<IConsumerMedicinesInformation> GetCMI(std::int32_t index) override;
  std::int32_t GetCount() override { return static_cast<std::int32_t>(FList.size()); }
  void SetProdCode(const std::string& value) override { FProdCode = value; }
  const std::string& ProdCode() const { return FProdCode; }

 private:
  std::string FFormCode;
  std::vector<TRef<IConsumerMedicinesInformation>> FList;
  std::string FProdCode;
};

}  // namespace halyard
