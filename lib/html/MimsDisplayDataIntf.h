// A drug-database display (full product information, brief, CMI list or one CMI document) as
// the results inbox files and shows it. The drug-database client implements it; it also answers
// IDisplayData with the kind dtMIMS.
#pragma once

#include <string>

#include "core/ebInterface.h"

namespace halyard {

// A holder of drug-database messages (product, full information, CMI list, one CMI); the drug
// page reads what it holds.
class IMIMS_ACCESS : public virtual IInterface {};

class IMimsDisplayData : public virtual IInterface {
 public:
  // The manufacturer code of the display, or of its product; empty when it has none.
  virtual std::string GetManufacturerCode() = 0;
  virtual std::string GetProductCode() = 0;
  // The name the inbox lists the display under.
  virtual std::string GetName() = 0;

  // The holders of the four views; null where the view has not been fetched.
  virtual TRef<IMIMS_ACCESS> GetProductAccess() = 0;
  virtual TRef<IMIMS_ACCESS> GetFullAccess() = 0;
  virtual TRef<IMIMS_ACCESS> GetCMIListAccess() = 0;
  virtual TRef<IMIMS_ACCESS> GetCMIAccess() = 0;
  virtual std::string GetActiveProdCode() = 0;
  virtual std::string GetCMICode() = 0;
  virtual std::string GetTitle() = 0;
  virtual void SetView(const std::string& name) = 0;
  virtual void ShowBrief(const std::string& prodCode) = 0;
  virtual void ShowCMIList(const std::string& prodCode) = 0;
  virtual void ShowCMI(const std::string& prodCode, const std::string& cmiCode,
                       const std::string& cmiType, const std::string& hint) = 0;
  virtual bool IsFullView() = 0;
  virtual bool IsCMIListView() = 0;
  virtual bool IsCMIView() = 0;
};

}  // namespace halyard
