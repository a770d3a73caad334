// Internals shared by the libxml2 wrappers: owners for libxml2 and libxslt objects, the text
// crossing in and out, and the per-thread record of what libxml2 reported during one call.
#pragma once

#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <exception>
#include <memory>
#include <string>

namespace halyard {

// ---------------------------------------------------------------------------------------------
// Owners
struct TxmlDocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using TxmlDocOwner = std::unique_ptr<xmlDoc, TxmlDocFree>;

struct TxmlCharFree {
  void operator()(xmlChar* text) const { xmlFree(text); }
};
using TxmlCharOwner = std::unique_ptr<xmlChar, TxmlCharFree>;

// ---------------------------------------------------------------------------------------------
// Text: UTF-8 both ways, an empty string is an empty text (never null), a null text reads as "".
inline const xmlChar* ToXml(const std::string& text) {
  return reinterpret_cast<const xmlChar*>(text.c_str());
}
inline std::string FromXml(const xmlChar* text) {
  return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}
// For arguments where libxml2 takes null as "absent".
inline const xmlChar* ToXmlOrNull(const std::string& text) {
  return text.empty() ? nullptr : ToXml(text);
}
// Takes over a text libxml2 allocated and frees it.
std::string TakeXml(xmlChar* text);

// An output buffer whose bytes are appended to `target`; the caller closes it (which flushes).
xmlOutputBufferPtr NewStringOutputBuffer(std::string& target);

// ---------------------------------------------------------------------------------------------
// Error reports
//
// libxml2 reports errors through a per-thread structured handler. The handler records the first
// report of the current call; the wrapper raises after libxml2 has returned, so no C++ exception
// crosses libxml2's frames. A thread counts as having the program's handler from its first
// document load on: from then on, reports during XPath, style-sheet and reader calls raise too,
// while before it those calls give empty results or false.

// The composed text of a report: the message with "\n" as "\r\n", " in file ", the file, " line ",
// the line, " column ", the column, then "\r\n" and each extra string present.
std::string ComposeLibxmlError(const xmlError& error);

// Sends libxml2's structured and generic error reports of this and later threads to the per-thread
// record (and the log) instead of standard error; done once when the libraries are set up.
void RouteLibxmlErrors();

// Marks the calling thread as having the program's error handler (done by every document load).
void InstallLibxmlErrorHandler();
bool LibxmlErrorHandlerInstalled();

// Brackets one or more libxml2 calls: installs the recording handler on the thread and forgets
// any earlier report; the destructor leaves the handler in place (it is the thread's from now on).
class TLibxmlCall {
 public:
  TLibxmlCall();
  TLibxmlCall(const TLibxmlCall&) = delete;
  TLibxmlCall& operator=(const TLibxmlCall&) = delete;

  bool Reported() const;
  const std::string& Report() const;
  // Raises ElibxmlError with the first report when the thread has the program's handler.
  void RaiseReported() const;
  // True when a report must be raised (reported and the handler is the program's).
  bool MustRaise() const { return Reported() && LibxmlErrorHandlerInstalled(); }
};

}  // namespace halyard
