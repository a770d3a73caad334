// The drug-database page renderers the drug page draws its four views with, made through the
// factory the drug-database client installs; no renderer is installed until it does.
#pragma once

#include <string>

#include "core/ebInterface.h"
#include "html/seams/MimsDisplayDataIntf.h"
#include "html/style/UHTMLDisplayParams.h"

namespace halyard {

// What the full and abbreviated renderers are given to show a medication: the image references
// ("src" values) the pages write for the drug database's image names.
class IMedicationHTMLAdapter : public virtual IInterface {
 public:
  virtual std::string AddChemicalStructureImage(const std::string& chemicalStructure) = 0;
  virtual std::string AddDrugImage(const std::string& drugImageName) = 0;
  virtual std::string AddImage(const std::string& imageType, const std::string& imageName) = 0;
  virtual std::string AddMedicationLogo(const std::string& medicationSourceImageName) = 0;
  virtual std::string AddTableImage(const std::string& tableImageName) = 0;
};

// The full product information.
class IHTMLForMIMSReport : public virtual IInterface {
 public:
  virtual void SetMIMSMessage(const TRef<IMIMS_ACCESS>& value) = 0;
  virtual std::string RenderHTML(const TRef<IHTMLDisplayParams>& params) = 0;
};

// The abbreviated product information of one product.
class IHTMLForMIMSAbbreviated : public virtual IInterface {
 public:
  virtual void SetMIMSMessage(const TRef<IMIMS_ABBREV_DRUG>& value) = 0;
  virtual void SetActiveProdCode(const std::string& value) = 0;
  virtual std::string RenderHTML(const TRef<IHTMLDisplayParams>& params) = 0;
};

// The consumer medicine information documents of a product.
class IHTMLForMIMSCMIList : public virtual IInterface {
 public:
  virtual void SetMIMSMessage(const TRef<IMIMS_ACCESS>& value) = 0;
  virtual void SetMIMSMessageAB(const TRef<IMIMS_ABBREV_DRUG>& value) = 0;
  virtual void SetMIMSMessageFull(const TRef<IMIMS_ACCESS>& value) = 0;
  virtual void SetActiveProdCode(const std::string& value) = 0;
  virtual std::string RenderHTML(const TRef<IHTMLDisplayParams>& params) = 0;
};

// One consumer medicine information document; a PDF one is shown from `Location`.
class IHTMLForMIMSCMI : public virtual IHTMLForMIMSCMIList {
 public:
  virtual void SetTitle(const std::string& value) = 0;
  virtual void SetLocation(const std::string& value) = 0;
};

class IMIMSRendererFactory : public virtual IInterface {
 public:
  virtual TRef<IHTMLForMIMSReport> CreateReport(const TRef<IMedicationHTMLAdapter>& adapter) = 0;
  virtual TRef<IHTMLForMIMSAbbreviated> CreateAbbreviated(
      const TRef<IMedicationHTMLAdapter>& adapter) = 0;
  virtual TRef<IHTMLForMIMSCMIList> CreateCMIList() = 0;
  virtual TRef<IHTMLForMIMSCMI> CreateCMI() = 0;
};

// The installed factory; EHL7UnknownMethod "No drug-database renderers installed" without one.
TRef<IMIMSRendererFactory> MIMSRenderers();
// Installs the factory (null removes it).
void SetMIMSRenderers(TRef<IMIMSRendererFactory> factory);

}  // namespace halyard
