// Fuzzed CDA packages: raw bytes as a zip, a signed package made at start with bytes flipped, or
// a package written from fuzzed entry names and contents, each through the package load, the
// signature check and the Agency rendering road with the built-in style sheet. Loads that succeed
// keep within the package limits; the signature check never raises.
#include <openssl/x509_vfy.h>
#include <zip.h>

#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "SecurityFuzzSupport.h"
#include "PKI/RegisterPKI.h"
#include "XML/RegisterXML.h"
#include "hl7/types/HL7Contrns.h"
#include "html/cda/HL7CDAToHTML.h"
#include "html/RegisterHTML.h"
#include "html/cda/UCDAPackage.h"
#include "support/net/TestPKIKeyring.h"
#include "wlt/wltCertStorage.h"
#include "wlt/wltX509.h"

using namespace halyard;

namespace {

// The section's renderMultiMedia points to the observationMedia by the ID M, and that one names
// logo.png, the name under which the signed package attaches its picture. Changing one of these
// names alone breaks the chain from text to attachment.
const char kFuzzCDADocument[] =
    "<ClinicalDocument xmlns=\"urn:hl7-org:v3\"><title>T</title><component><structuredBody>"
    "<component><section><title>S</title><text><paragraph>p</paragraph>"
    "<renderMultiMedia referencedObject=\"M\"/></text><entry><observationMedia ID=\"M\">"
    "<value><reference value=\"logo.png\"/></value></observationMedia></entry></section>"
    "</component></structuredBody></component></ClinicalDocument>";

// The root stays alive for the whole session because each signature check trusts it; the signer's
// certificate is needed only while the package is made.
struct TFuzzCDAWorld {
  std::unique_ptr<testnet::TTestCert> Root;
  std::string SignedPackage;
};

// Key generation and signing are done once, and callers get a const reference, so they have to
// copy the package before changing it.
const TFuzzCDAWorld& World() {
  static const TFuzzCDAWorld world = [] {
    TFuzzCDAWorld made;
    // The root is made first because it issues the signer's certificate; it has no issuer of its
    // own.
    made.Root = testnet::IssueKeyringCert(
        {.CommonName = "Fuzz Root", .IsCA = true, .KeyUsage = "keyCertSign,cRLSign"}, nullptr);
    auto signer =
        testnet::IssueKeyringCert({.CommonName = "Fuzz Signer", .RsaBits = 2048}, made.Root.get());
    TRef<TCDAPackage> package = TCDAPackage::CreatePackageRoot(kFuzzCDADocument);
    TMemoryStream logo;
    // Four bytes: the hex escape ends at P, which is no hex digit. The explicit length leaves out
    // the terminating zero.
    logo.WriteBuffer("\x89PNG", 4);
    // Writing leaves the position at the end, so the stream is rewound before it is handed over as
    // an attachment.
    logo.SetPosition(0);
    package->AddFileAttachment("logo.png", logo, true);
    package->SetApprover(MakeRef<TDefaultXCN>());
    // Wraps the raw certificate and key that signer holds, so signer has to live until Generate
    // has returned.
    TX509Cert plain(signer->Cert.get(), signer->Key.get());
    TMemoryStream zip;
    package->Generate(MakeRef<TwltInternalX509Certificate>(&plain), zip);
    // The length is given because zip data contains zero bytes, at which a plain C string would
    // end.
    made.SignedPackage.assign(zip.Memory(), static_cast<std::size_t>(zip.Size()));
    return made;
  }();
  return world;
}

// The store holds the fuzz root alone and no intermediate certificates are supplied, so a signer
// passes only if its chain can be built straight to that root. An empty result means accepted, any
// other text is the reason for refusal. The store takes its own reference to the root, so freeing
// it leaves the shared certificate intact.
std::string CheckAgainstFuzzRoot(X509* signer) {
  X509_STORE* store = X509_STORE_new();
  X509_STORE_add_cert(store, World().Root->Cert.get());
  X509_STORE_CTX* context = X509_STORE_CTX_new();
  X509_STORE_CTX_init(context, store, signer, nullptr);
  const bool good = X509_verify_cert(context) == 1;
  X509_STORE_CTX_free(context);
  X509_STORE_free(store);
  return good ? std::string() : "certificate not trusted";
}

std::string ZipOfFuzzedEntries(FuzzedDataProvider& input) {
  zip_source_t* archive = zip_source_buffer_create(nullptr, 0, 0, nullptr);
  // zip_close gives up the archive's reference to this source when it succeeds. The extra
  // reference keeps the written bytes readable afterwards and is dropped by the last
  // zip_source_free.
  zip_source_keep(archive);
  zip_t* zip = zip_open_from_source(archive, ZIP_TRUNCATE, nullptr);
  std::vector<std::string> kept;
  // The zip sources point into these strings without copying, and the data is read only in
  // zip_close. The reserve matches the largest count, 8, so the vector never reallocates and moves
  // short strings away from under those pointers. Raise both numbers together.
  kept.reserve(8);
  const int count = input.ConsumeIntegralInRange(0, 8);
  for (int index = 0; index < count; ++index) {
    std::string name = fuzz::TakeText(input, 64);
    if (input.ConsumeBool()) name = "IHE_XDM/SUBSET01/" + name;
    kept.push_back(input.ConsumeBool() ? kFuzzCDADocument : fuzz::TakeText(input, 2048));
    zip_source_t* source = zip_source_buffer(zip, kept.back().data(), kept.back().size(), 0);
    // On success the archive owns the source; on failure, for example when a name occurs twice, it
    // is still ours to free and the entry is left out.
    if (zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) zip_source_free(source);
  }
  zip_close(zip);
  std::string bytes;
  if (zip_source_open(archive) == 0) {
    char buffer[4096];
    // Zero marks the end and a negative value an error; both end the loop, so the cast sees
    // positive lengths only.
    for (zip_int64_t read; (read = zip_source_read(archive, buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, static_cast<std::size_t>(read));
    zip_source_close(archive);
  }
  zip_source_free(archive);
  return bytes;
}

// The root document and the signature count towards the total, while the entry count and the size
// of a single entry are tested on the attachments. A value equal to its limit passes.
void CheckWithinLimits(ICDAPackage& package) {
  std::uint64_t total = package.GetRootDocument()->GetFileContent().Size() +
                        package.GetCDASignature()->GetFileContent().Size();
  TRef<IClinicalDocumentFileList> files = package.GetAttachmentList();
  if (files->GetCount() > kCDAPackageMaxEntries) __builtin_trap();
  for (int index = 0; index < files->GetCount(); ++index) {
    const auto size = static_cast<std::uint64_t>(files->GetItems(index)->GetFileContent().Size());
    if (size > kCDAPackageMaxEntryBytes) __builtin_trap();
    total += size;
  }
  if (total > kCDAPackageMaxTotalBytes) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Runs once, at the first input. World comes last because building the signed package uses what
  // the registrations before it set up.
  static bool started = [] {
    TTestServices services;
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    services.BaseDirectory = fuzz::ScratchFolder("cda_package");
    StartTestFramework(services);
    RegisterHL7();
    RegisterXML();
    RegisterHTML();
    RegisterPKI();
    World();
    return true;
  }();
  (void)started;
  // The first byte picks the kind of package, so that a seed's zip bytes follow it unchanged.
  const int kind = size > 0 ? data[0] % 3 : 0;
  // With no data the pointer stays where it is and the size stays 0; subtracting 1 from an
  // unsigned 0 would wrap to a huge length.
  FuzzedDataProvider input(size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0);
  std::string bytes;
  switch (kind) {
    case 0:
      bytes = input.ConsumeRemainingBytesAsString();
      break;
    case 1: {
      // A copy, so that the changes below do not add up in the shared package.
      bytes = World().SignedPackage;
      const int flips = input.ConsumeIntegralInRange(0, 8);
      // The test for empty guards size() - 1 against wrapping. A flip overwrites one byte and may
      // put back the value already there, so up to eight bytes change.
      for (int index = 0; index < flips && !bytes.empty(); ++index) {
        const std::size_t at = input.ConsumeIntegralInRange<std::size_t>(0, bytes.size() - 1);
        bytes[at] = static_cast<char>(input.ConsumeIntegral<std::uint8_t>());
      }
      // Half of these packages are also cut short, anywhere from nothing left to full length.
      if (input.ConsumeBool())
        bytes.resize(input.ConsumeIntegralInRange<std::size_t>(0, bytes.size()));
      break;
    }
    default:
      bytes = ZipOfFuzzedEntries(input);
      break;
  }
  const std::vector<std::uint8_t> packageBytes(bytes.begin(), bytes.end());
  TRef<TCDAPackage> package = MakeRef<TCDAPackage>();
  bool loaded = false;
  fuzz::Guarded([&] {
    package->LoadCDAPackage(packageBytes);
    // Set only after the load has returned, so a package that was refused partway is not held to
    // the checks below.
    loaded = true;
  });
  if (loaded) {
    CheckWithinLimits(*package);
    try {
      // An invalid signature has to come back as a result, not as an exception, so anything thrown
      // here traps.
      VerifyPackageSignature(*package, CheckAgainstFuzzRoot).Line();
    } catch (...) {
      __builtin_trap();
    }
  }
  // Starts again from the raw bytes and runs even if the load above was refused, so the rendering
  // meets broken packages too.
  fuzz::Guarded([&] { CDABytesToHTML(packageBytes, true, CheckAgainstFuzzRoot); });
  return 0;
}
