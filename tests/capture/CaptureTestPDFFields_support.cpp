// Form fields added to a test PDF with qpdf: each a text field merged with its one widget, with an
// appearance that draws the value in Helvetica or draws nothing. And test PDFs encrypted.
#include "capture/CaptureTestPDFFields.h"

// qpdf's headers read this macro while they are being included, so it has to stand before the
// first of them.
#define POINTERHOLDER_TRANSITION 4

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <memory>

namespace halyard {

namespace {

// Both builders end here. The memory output must be chosen before write(), and the buffer exists
// only after it. The string is built from pointer and size because PDF bytes, above all encrypted
// ones, can hold zeros.
std::string CaptureTestPDFWritten(QPDFWriter& writer) {
  writer.setOutputMemory();
  writer.write();
  // getBuffer() leaves the buffer to the caller to free, which the unique_ptr does once the bytes
  // are copied out.
  std::unique_ptr<Buffer> buffer(writer.getBuffer());
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

QPDFObjectHandle CaptureTestFieldRect(const TCaptureTestField& field) {
  return QPDFObjectHandle::newArray(
      QPDFObjectHandle::Rectangle(field.Llx, field.Lly, field.Urx, field.Ury));
}

// The form XObject has its own coordinates: a field at 100 200 300 220 gets the box 0 0 200 20, so
// the text offset 2 4 counts from the widget's lower left corner and not from the page's.
QPDFObjectHandle CaptureTestFieldAppearance(QPDF& pdf, const TCaptureTestField& field,
                                            QPDFObjectHandle fonts) {
  // A size of 0 asks for automatic sizing in /DA, but a drawn text needs a real one, so 10 is used
  // here while /DA keeps the 0.
  const std::string size = std::to_string(field.FontSize > 0 ? field.FontSize : 10);
  const std::string content =
      field.Look == TCaptureTestFieldLook::ShowsValue
          ? "/Tx BMC q BT /Helv " + size + " Tf 2 4 Td (" + field.Value + ") Tj ET Q EMC"
          : "/Tx BMC EMC";
  QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf, content);
  QPDFObjectHandle dict = stream.getDict();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  dict.replaceKey("/BBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
                               0, 0, field.Urx - field.Llx, field.Ury - field.Lly)));
  QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
  resources.replaceKey("/Font", fonts);
  dict.replaceKey("/Resources", resources);
  return stream;
}

}  // namespace

std::string CaptureAddPDFTextFields(const std::string& bytes,
                                    const std::vector<TCaptureTestField>& fields) {
  QPDF pdf;
  // qpdf reads from the caller's memory without copying it, so `bytes` must live until the writer
  // has finished.
  pdf.processMemoryFile("form", bytes.data(), bytes.size());
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
  // Made indirect so that the appearances and the form's resources refer to one font object
  // instead of each holding a copy.
  QPDFObjectHandle helvetica = pdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
  QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
  fonts.replaceKey("/Helv", helvetica);
  QPDFObjectHandle fieldList = QPDFObjectHandle::newArray();
  for (const TCaptureTestField& field : fields) {
    // Page counts from 0; at() throws std::out_of_range for a page the document lacks.
    QPDFObjectHandle page = pages.at(static_cast<std::size_t>(field.Page)).getObjectHandle();
    QPDFObjectHandle widget = QPDFObjectHandle::newDictionary();
    widget.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
    widget.replaceKey("/Subtype", QPDFObjectHandle::newName("/Widget"));
    widget.replaceKey("/FT", QPDFObjectHandle::newName(field.CheckBox ? "/Btn" : "/Tx"));
    widget.replaceKey("/T", QPDFObjectHandle::newUnicodeString(field.Name));
    widget.replaceKey("/V", field.CheckBox ? QPDFObjectHandle::newName("/" + field.Value)
                                           : QPDFObjectHandle::newUnicodeString(field.Value));
    // /AS names the appearance state to show, so it must be one of the keys put under /N below.
    if (field.CheckBox) widget.replaceKey("/AS", QPDFObjectHandle::newName("/" + field.Value));
    widget.replaceKey("/Rect", CaptureTestFieldRect(field));
    widget.replaceKey("/P", page);
    // Annotation flags: 4 prints the widget and 2 hides it, so a hidden field gets 6.
    widget.replaceKey("/F", QPDFObjectHandle::newInteger(field.Hidden ? 4 | 2 : 4));
    widget.replaceKey(
        "/DA", QPDFObjectHandle::newString("/Helv " + std::to_string(field.FontSize) + " Tf 0 g"));
    QPDFObjectHandle appearance = QPDFObjectHandle::newDictionary();
    if (field.CheckBox) {
      // One appearance per state, as check boxes have.
      QPDFObjectHandle states = QPDFObjectHandle::newDictionary();
      states.replaceKey("/" + field.Value, CaptureTestFieldAppearance(pdf, field, fonts));
      // A box whose value is Off already has this state from the line above.
      if (field.Value != "Off")
        states.replaceKey("/Off", CaptureTestFieldAppearance(pdf, field, fonts));
      appearance.replaceKey("/N", states);
    } else {
      appearance.replaceKey("/N", CaptureTestFieldAppearance(pdf, field, fonts));
    }
    widget.replaceKey("/AP", appearance);
    // Must happen before the two appends below: the page's /Annots and the form's /Fields then
    // refer to the same object, which is what merges field and widget.
    widget = pdf.makeIndirectObject(widget);
    // An array already there is kept, so a second field on the page is added to the first and to
    // the page's own annotations.
    if (!page.getKey("/Annots").isArray()) page.replaceKey("/Annots", QPDFObjectHandle::newArray());
    page.getKey("/Annots").appendItem(widget);
    fieldList.appendItem(widget);
  }
  QPDFObjectHandle form = QPDFObjectHandle::newDictionary();
  form.replaceKey("/Fields", fieldList);
  QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
  resources.replaceKey("/Font", fonts);
  form.replaceKey("/DR", resources);
  form.replaceKey("/DA", QPDFObjectHandle::newString("/Helv 0 Tf 0 g"));
  // This replaces a form the source document may already have, fields included.
  pdf.getRoot().replaceKey("/AcroForm", pdf.makeIndirectObject(form));
  QPDFWriter writer(pdf);
  return CaptureTestPDFWritten(writer);
}

std::string CaptureEncryptTestPDF(const std::string& bytes, const std::string& userPassword,
                                  const std::string& ownerPassword) {
  QPDF pdf;
  pdf.processMemoryFile("plain", bytes.data(), bytes.size());
  QPDFWriter writer(pdf);
  // Revision 6 is the AES-256 encryption. Every permission is granted, printing in full too, and
  // the metadata is encrypted with the rest. The passwords go in as C strings, so one with a zero
  // byte would end there.
  writer.setR6EncryptionParameters(userPassword.c_str(), ownerPassword.c_str(), true, true, true,
                                   true, true, true, qpdf_r3p_full, true);
  return CaptureTestPDFWritten(writer);
}

}  // namespace halyard
