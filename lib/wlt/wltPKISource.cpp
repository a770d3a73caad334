#include "wlt/wltPKISource.h"

#include <mutex>
#include <set>

#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"

namespace halyard {

namespace {

constexpr const char* kNoSource = "No PKI certificate source installed: %s";

struct TPKISourceSeam {
  std::mutex Lock;
  TPKICertificateSourceAccessor Accessor;
  std::set<std::string> Reported;  // purposes logged since the last installation
};

TPKISourceSeam& Seam() {
  static TPKISourceSeam seam;
  return seam;
}

}  // namespace

void SetPKICertificateSourceAccessor(TPKICertificateSourceAccessor accessor) {
  std::lock_guard<std::mutex> guard(Seam().Lock);
  Seam().Accessor = std::move(accessor);
  Seam().Reported.clear();
}

TRef<IPKICertificateSource> InstalledPKICertificateSource() {
  TPKICertificateSourceAccessor accessor;
  {
    std::lock_guard<std::mutex> guard(Seam().Lock);
    accessor = Seam().Accessor;
  }
  return accessor ? accessor() : nullptr;
}

TRef<IPKICertificateSource> PKICertificateSourceFor(const TRef<IPKICertificateSource>& source,
                                                    const std::string& purpose) {
  if (source) return source;
  TRef<IPKICertificateSource> installed = InstalledPKICertificateSource();
  if (installed) return installed;
  bool first = false;
  {
    std::lock_guard<std::mutex> guard(Seam().Lock);
    first = Seam().Reported.insert(purpose).second;
  }
  if (first) {
    if (TRef<IebLog> log = FrameworkLog())
      log->SendString(llError, Format(kNoSource, {purpose}), "");
  }
  return nullptr;
}

void AddPKICACertificatesTo(const TRef<IwltCertStorage>& storage,
                            const TRef<IPKICertificateSource>& source) {
  if (!storage) return;
  if (TRef<IPKICertificateSource> used =
          PKICertificateSourceFor(source, "no CA certificates added to a TLS store")) {
    used->AddCACertificatesTo(storage);
  }
}

}  // namespace halyard
