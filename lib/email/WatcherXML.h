// Administrative XML reports: a "serverReport" document naming the installation that sends it,
// with the report's own element last, sent through the e-mail sender as an XML report.
#pragma once

#include <functional>
#include <string>

#include "core/ebInterface.h"

namespace halyard {

class Exception;
class TXMLDoc;
class TXMLNode;

enum class TReportUrgency { reRoutine, reAlert, reError, reCritical, rePanic };

std::string ReportUrgencyName(TReportUrgency urgency);

class IWatcherXML : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{A2B8C3D1-5E4F-4A6B-8C7D-9E0F1A2B3C4D}";
  virtual TXMLDoc& NativeXML() = 0;
  // An "exception" element under `node`: attribute "classname", children "location" and
  // "message".
  virtual void AddException(TXMLNode& node, const std::string& location, const Exception& e) = 0;
  // The document as readable, indented UTF-8 text.
  virtual std::string asXML() = 0;
  // The report's own element, named by the report name.
  virtual TXMLNode& TargetNode() = 0;
  // Hands the document to the e-mail sender as an XML report.
  virtual void Send() = 0;
};

// Who sends a report. The server parameters may fail to read: `ZDLError` then holds the reason
// and the host and port read so far stay.
struct TReportIdentity {
  std::string NamespaceID, UniversalID, UniversalIDType;
  std::string Host, Port;
  bool HostRead = false, PortRead = false;
  std::string ZDLError;
  std::string ServerType;
  std::string AppClusterId;
  std::string Database, Country;
};

// The installation's identity from the configuration, the registrar and the global settings.
// Failures other than those of the server parameters raise.
TReportIdentity ReadReportIdentity();

// Where reports take their identity from; an empty source restores ReadReportIdentity.
using TReportIdentitySource = std::function<TReportIdentity()>;
void SetReportIdentitySource(TReportIdentitySource source);

TRef<IWatcherXML> CreateWatcherXML(const std::string& reportName, bool isError,
                                   TReportUrgency urgency);

}  // namespace halyard
