// Library set-up, the external entity loader and the XSLT security preferences.
#include "XML/LibxmlSetup.h"

#include <libexslt/exslt.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/uri.h>
#include <libxslt/security.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltutils.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "XML/LibxmlUtil.h"
#include "XML/LibxmlXMLIOFactory.h"
#include "platform/Paths.h"

namespace halyard {

namespace {

constexpr const char* kXHTMLStrictDTD = "xhtml1-strict.dtd";

// A function-local static is built on first use, so the lock and the list exist whenever another
// function asks for them. Changes to the list take the lock exclusively, look-ups take it shared.
std::shared_mutex& TrustedLock() {
  static std::shared_mutex lock;
  return lock;
}

std::vector<std::string>& TrustedFolders() {
  static std::vector<std::string> folders;
  return folders;
}

std::string NormalFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::weakly_canonical(
      std::filesystem::absolute(folder, error), error);
  // Trailing slashes go, except for the root itself, so "/srv/xml/" and "/srv/xml" become one
  // entry and the list can be compared as plain text.
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

thread_local std::string tAllowedMainDocument;

// A local path for a URL that names a file: a plain path, or a "file:" URL (percent escapes
// decoded). Empty for anything else (network schemes, other schemes).
std::string LocalPathOf(const char* url) {
  if (!url || !*url) return {};
  std::string text(url);
  if (text.rfind("file://", 0) == 0) {
    text.erase(0, 7);
    if (text.rfind("localhost/", 0) == 0) text.erase(0, 9);
    if (text.empty() || text[0] != '/') return {};
  } else if (text.rfind("file:", 0) == 0) {
    text.erase(0, 5);
  } else {
    // A scheme ("http:", "ftp:" ...) before any "/" is not a local file.
    std::size_t colon = text.find(':');
    std::size_t slash = text.find('/');
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) return {};
    return text;
  }
  // Length 0 makes libxml2 take the whole string. The result is libxml2's own allocation, hence
  // the copy and xmlFree.
  char* unescaped = xmlURIUnescapeString(text.c_str(), 0, nullptr);
  if (!unescaped) return {};
  std::string path(unescaped);
  xmlFree(unescaped);
  return path;
}

xmlParserInputPtr ProgramEntityLoader(const char* url, const char* /*id*/,
                                      xmlParserCtxtPtr context) {
  if (url && std::string_view(url).find(kXHTMLStrictDTD) != std::string_view::npos) {
    // xmlNewStringInputStream needs zero-terminated text, which a string_view does not promise, so
    // one std::string is made on first use and kept for the life of the process.
    static const std::string entities(XHTMLEntities());
    return xmlNewStringInputStream(context, reinterpret_cast<const xmlChar*>(entities.c_str()));
  }
  std::string path = LocalPathOf(url);
  // Returning null refuses the entity. A null or empty URL ends here too, because LocalPathOf
  // gives an empty path for it.
  if (path.empty()) return nullptr;
  bool allowed = (!tAllowedMainDocument.empty() && path == tAllowedMainDocument) ||
                 IsInTrustedXMLFolder(path);
  if (!allowed) return nullptr;
  return xmlNewInputFromFile(context, path.c_str());
}

// libxslt reads 0 from such a check as "refused" and 1 as "allowed".
int ForbidAll(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char*) {
  return 0;
}

int ReadTrustedFilesOnly(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char* value) {
  std::string path = LocalPathOf(value);
  return !path.empty() && IsInTrustedXMLFolder(path) ? 1 : 0;
}

// libxslt writes its messages (compile and run-time errors) here; they are not the program's
// errors and must not reach stderr.
void DiscardMessage(void*, const char*, ...) {}

void CleanUpLibraries() {
  // libxslt is built on libxml2, so its globals go first, while libxml2 still works.
  xsltCleanupGlobals();
  xmlCleanupParser();
}

void SetUpLibraries() {
  xmlInitParser();
  xsltInit();
  exsltRegisterAll();
  xmlSetExternalEntityLoader(ProgramEntityLoader);
  xsltSetGenericErrorFunc(nullptr, DiscardMessage);
  RouteLibxmlErrors();
  xsltSetDefaultSecurityPrefs(XSLTSecurityPrefs());
  std::string programFolder = std::filesystem::path(ExecutablePath()).parent_path().string();
  if (!programFolder.empty()) AddTrustedXMLFolder(programFolder);
  std::atexit(CleanUpLibraries);
}

}  // namespace

void SetUpLibxml() {
  static std::once_flag once;
  // Threads that arrive during the first call wait until it has finished. If it throws, the flag
  // stays unset and the next call tries again.
  std::call_once(once, SetUpLibraries);
}

void RegisterXMLClasses() {
  SetUpLibxml();
  RegisterLibxmlXMLIOFactory();
}

void AddTrustedXMLFolder(const std::string& folder) {
  // The path is resolved before the lock is taken, so file system access does not hold up other
  // threads.
  std::string normal = NormalFolder(folder);
  std::unique_lock lock(TrustedLock());
  auto& folders = TrustedFolders();
  if (std::find(folders.begin(), folders.end(), normal) == folders.end()) folders.push_back(normal);
}

void RemoveTrustedXMLFolder(const std::string& folder) {
  std::string normal = NormalFolder(folder);
  std::unique_lock lock(TrustedLock());
  auto& folders = TrustedFolders();
  folders.erase(std::remove(folders.begin(), folders.end(), normal), folders.end());
}

bool IsInTrustedXMLFolder(const std::string& path) {
  // Symbolic links and ".." are resolved first, so neither leads out of a trusted folder.
  std::string normal = NormalFolder(path);
  std::shared_lock lock(TrustedLock());
  for (const std::string& folder : TrustedFolders()) {
    // The added "/" keeps siblings out: "/srv/xml" covers "/srv/xml/a.xsl" but not
    // "/srv/xml2/a.xsl". The root already ends in "/", and "//" would match nothing.
    std::string prefix = folder == "/" ? folder : folder + "/";
    if (normal.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

xsltSecurityPrefsPtr XSLTSecurityPrefs() {
  // Built once, on the first call, and shared by all callers. They must not free it.
  static xsltSecurityPrefsPtr prefs = [] {
    xsltSecurityPrefsPtr made = xsltNewSecurityPrefs();
    xsltSetSecurityPrefs(made, XSLT_SECPREF_WRITE_FILE, ForbidAll);
    xsltSetSecurityPrefs(made, XSLT_SECPREF_CREATE_DIRECTORY, ForbidAll);
    xsltSetSecurityPrefs(made, XSLT_SECPREF_READ_NETWORK, ForbidAll);
    xsltSetSecurityPrefs(made, XSLT_SECPREF_WRITE_NETWORK, ForbidAll);
    xsltSetSecurityPrefs(made, XSLT_SECPREF_READ_FILE, ReadTrustedFilesOnly);
    return made;
  }();
  return prefs;
}

TAllowedMainDocument::TAllowedMainDocument(const std::string& fileName) {
  tAllowedMainDocument = fileName;
}

TAllowedMainDocument::~TAllowedMainDocument() {
  // Clears the name rather than restoring an earlier one, so only one of these objects may be
  // alive on a thread at a time.
  tAllowedMainDocument.clear();
}

}  // namespace halyard
