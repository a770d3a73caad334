// PDF documents for tests, made by hand, and read back with poppler's command-line tools.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace halyard::testing {

// A PDF of `pages` A4 pages; page i shows "<text> <i>" (from 1) in Helvetica.
inline std::string HandMadePDF(const std::string& text, int pages) {
  // An object's number is its place in this list plus one, so the push order must match the
  // numbers written into the references. The catalog is 1, the page tree 2, page i is 3 + 2i with
  // its content at 4 + 2i, and the font comes last. Two pages give 3 to 6 and the font 7.
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  const int font = 3 + 2 * pages;
  for (int i = 0; i < pages; ++i) {
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " +
                      std::to_string(4 + 2 * i) + " 0 R /Resources << /Font << /F1 " +
                      std::to_string(font) + " 0 R >> >> >>");
    const std::string content =
        "BT /F1 24 Tf 72 720 Td (" + text + " " + std::to_string(i + 1) + ") Tj ET";
    // Length counts the content alone, without the line breaks that set it off from the stream
    // keywords.
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "\nendstream");
  }
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t n = 0; n < objects.size(); ++n) {
    // Taken before the object is appended, so it is the byte position where "n 0 obj" begins, as
    // the cross-reference table requires.
    offsets.push_back(pdf.size());
    pdf += std::to_string(n + 1) + " 0 obj\n" + objects[n] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  // The count is one above the number of objects because entry 0, the head of the free list,
  // belongs to the table.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[32];
    // Each entry must be exactly 20 bytes long, which is why a blank stands before the line break.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// What `command` prints on standard output.
inline std::string ToolOutput(const std::string& command) {
  std::string output;
  // If the command cannot be started the output stays empty, the same as for a tool that prints
  // nothing.
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char block[4096];
    std::size_t count;
    while ((count = std::fread(block, 1, sizeof block, pipe)) > 0) output.append(block, count);
    ::pclose(pipe);
  }
  return output;
}

inline void WriteBytesTo(const std::string& path, const std::string& bytes) {
  // The temporary stream is closed at the end of the statement, so a tool can read the file
  // straight afterwards.
  std::ofstream(path, std::ios::binary) << bytes;
}

// The value of a field of `pdfinfo` ("Pages", "Title", ...), trimmed; empty when absent.
inline std::string PDFInfoField(const std::string& path, const std::string& field) {
  const std::string info = ToolOutput("pdfinfo '" + path + "' 2>/dev/null");
  const std::size_t at = info.find(field + ":");
  if (at == std::string::npos) return {};
  // The extra 1 steps over the colon; the blanks that pad the column are then skipped.
  std::size_t start = info.find_first_not_of(' ', at + field.size() + 1);
  const std::size_t end = info.find('\n', start);
  return info.substr(start, end - start);
}

// The document's text, pages parted by form feeds.
inline std::string PDFText(const std::string& path) {
  return ToolOutput("pdftotext -layout '" + path + "' - 2>/dev/null");
}

// The addresses of the document's link annotations, one "page<TAB>url" per link.
inline std::vector<std::string> PDFLinks(const std::string& path) {
  const std::string listing = ToolOutput("pdfinfo -url '" + path + "' 2>/dev/null");
  std::vector<std::string> links;
  std::size_t start = listing.find('\n');  // past the heading
  // start sits on the line break before the next line. The loop ends when none is left or when
  // that break is the last character.
  while (start != std::string::npos && start + 1 < listing.size()) {
    const std::size_t end = listing.find('\n', start + 1);
    std::string line = listing.substr(start + 1, end - start - 1);
    std::string page, type, url;
    std::size_t a = line.find_first_not_of(' ');
    std::size_t b = line.find(' ', a);
    // A line with fewer than three columns leaves type empty and is dropped by the test below.
    if (a != std::string::npos && b != std::string::npos) {
      page = line.substr(a, b - a);
      a = line.find_first_not_of(' ', b);
      b = line.find(' ', a);
      if (b != std::string::npos) {
        type = line.substr(a, b - a);
        // The rest of the line is taken whole, so an address is not cut at a blank.
        url = line.substr(line.find_first_not_of(' ', b));
      }
    }
    if (type == "Annotation") links.push_back(page + "\t" + url);
    start = end;
  }
  return links;
}

}  // namespace halyard::testing
