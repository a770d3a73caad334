// Process-wide set-up of libxml2, libxslt and EXSLT, and the rule for what they may read: the
// embedded XHTML entity set, files inside trusted folders, nothing from the network.
#pragma once

#include <string>
#include <string_view>

struct _xsltSecurityPrefs;

namespace halyard {

// Once per process: initialises libxml2, libxslt and EXSLT, installs the one external entity
// loader and the XSLT security preferences, trusts the program's own folder, and cleans the
// libraries up at process end. Called before any thread may use libxml2: its own first-use
// set-up is not safe on two threads at once.
void SetUpLibxml();

// SetUpLibxml, then installs the libxml2 XML I/O factory (again after a framework shut-down
// withdrew it).
void RegisterXMLClasses();

// Folders whose files the entity loader and style sheets may read (XInclude, DTDs, document()).
// Paths are made absolute and normal; a file is inside when its normal absolute path starts with
// the folder and "/".
void AddTrustedXMLFolder(const std::string& folder);
void RemoveTrustedXMLFolder(const std::string& folder);
bool IsInTrustedXMLFolder(const std::string& path);

// The security preferences every transformation runs under: no file or folder is written, the
// network is neither read nor written, files are read only inside trusted folders.
_xsltSecurityPrefs* XSLTSecurityPrefs();

// The document a LoadFromFile on this thread is opening: the entity loader lets exactly this file
// through while the object is alive, wherever it lies.
class TAllowedMainDocument {
 public:
  explicit TAllowedMainDocument(const std::string& fileName);
  ~TAllowedMainDocument();
  TAllowedMainDocument(const TAllowedMainDocument&) = delete;
  TAllowedMainDocument& operator=(const TAllowedMainDocument&) = delete;
};

// The XHTML 1.0 character entity set, served as the XHTML 1.0 Strict DTD.
std::string_view XHTMLEntities();

}  // namespace halyard
