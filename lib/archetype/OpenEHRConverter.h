// The openEHR ADL to native archetype XML converter: an archetype read from ADL becomes a
// "qda:qdArchetypes" document that the archetype collection reads like any other.
#pragma once

#include <string>

#include "archetype/ArchetypeCollection.h"
#include "archetype/adl/ADLArchetype.h"
#include "archetype/adl/ADLcADL.h"
#include "core/ebInterface.h"

namespace halyard {

class TXMLDoc;
class TXMLNode;

class IOpenEHRToXML : public virtual IInterface {
 public:
  // Parses the ADL text (dialect detected) and converts it into `xmlDoc`; parse errors pass on
  // and nothing is converted. Text that is not UTF-8 reads as a file's would (byte-order mark,
  // else Latin-1), so no stray byte reaches the document.
  virtual void ConvertADL(const std::string& adl, TXMLDoc& xmlDoc) = 0;
  // The conversion proper; a null archetype raises "Nil Archetype passed in for conversion".
  virtual void ConvertADL(adl::IArchetype* archetype, TXMLDoc& xmlDoc) = 0;
  // The file (its byte-order mark, else UTF-8, else Latin-1) parsed and converted into a new
  // document, whose XML text is returned.
  virtual std::string ConvertFile(const std::string& fileName) = 0;
  // As above into the caller's document.
  virtual void ConvertFile(const std::string& fileName, TXMLDoc& xmlDoc) = 0;
  // A new archetype document loaded from the converted text under the file name `fileName`.
  virtual TRef<IArchetypeCollection> ConvertString(const std::string& openEHRArchetype,
                                                   const std::string& fileName) = 0;
};

// One converter serves one caller at a time; it holds the archetype only during a call.
class TOpenEHRtoXMLNative : public TebInterfacedObject, public virtual IOpenEHRToXML {
 public:
  void ConvertADL(const std::string& adl, TXMLDoc& xmlDoc) override;
  void ConvertADL(adl::IArchetype* archetype, TXMLDoc& xmlDoc) override;
  std::string ConvertFile(const std::string& fileName) override;
  void ConvertFile(const std::string& fileName, TXMLDoc& xmlDoc) override;
  TRef<IArchetypeCollection> ConvertString(const std::string& openEHRArchetype,
                                           const std::string& fileName) override;

 private:
  void WriteArchetypeDescription(TXMLNode& description);
  void ConvertStatement(adl::TcADLStatement& node, TXMLNode& parent);
  void ConvertLeafElement(adl::TcADLStatement& node, TXMLNode& element);
  void ConvertAllowArchetype(adl::TcADLStatement& node, TXMLNode& element);
  void WriteTermDefinitions(TXMLNode& ontology);
  void WriteTermBindings(TXMLNode& ontology);
  void WriteConstraintDefinitions(TXMLNode& ontology);
  void WriteConstraintBindings(TXMLNode& ontology);

  TRef<adl::IArchetype> FEHRArchetype;
};

TRef<IOpenEHRToXML> NewOpenEHRToXML();

// The code a term binding's value names: brackets removed, trimmed, the text after the first "::"
// ("[LNC205::8310-5]" gives "8310-5"); a value without "::" is the code itself.
std::string BindingTargetCode(const std::string& value);

}  // namespace halyard
