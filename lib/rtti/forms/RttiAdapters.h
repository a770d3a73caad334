// The file-form interfaces every element of the class model implements: its own XML form, the
// write-only binary stream form, XMI and XML Schema; the JSON form is IJSONAdapter of lib/json.
#pragma once

#include "core/ebInterfaceBase.h"
#include "json/JSONValueIntf.h"
#include "rtti/model/RTTITypes.h"

namespace halyard {

class IRTTIGlobals;
class TStream;
class TXMLNode;

class IXMLAdapter : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("0EF7FA09-6C76-45B6-A09E-E040B14A9B03");
  static constexpr std::string_view kInterfaceName = "IXMLAdapter";
  // Reads the element from `node`; the globals turn class names into classes (may be null).
  virtual void ReadXML(TXMLNode* node, const TRef<IRTTIGlobals>& globals) = 0;
  // Writes the element's attributes and children onto `node`, which the caller made and named.
  virtual void WriteXML(TXMLNode* node) = 0;
};

class IStreamAdapter : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("9D41A6F3-2C85-4B7E-A039-6E5F8D1C2B74");
  static constexpr std::string_view kInterfaceName = "IStreamAdapter";
  // Reads nothing: the binary form is written only.
  virtual void ReadStream(TStream& stream, const TRef<IRTTIGlobals>& globals) = 0;
  virtual void WriteStream(TStream& stream) = 0;
};

class IXMIAdapter : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("C7F2B9E4-5D13-4A68-B1E7-0F4A3C9D8E25");
  static constexpr std::string_view kInterfaceName = "IXMIAdapter";
  virtual void ReadXMI(TXMLNode* node, const TRef<IRTTIGlobals>& globals) = 0;
  virtual void WriteXMI(TXMLNode* node) = 0;
};

class IXSDAdapter : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("1E6A4D87-B3F9-4C52-9A0D-7B2E5F1C6D98");
  static constexpr std::string_view kInterfaceName = "IXSDAdapter";
  // Reads nothing: a schema is read by the package's loader alone.
  virtual void ReadXSD(TXMLNode* node, const TRef<IRTTIGlobals>& globals) = 0;
  virtual void WriteXSD(TXMLNode* node) = 0;
};

}  // namespace halyard
