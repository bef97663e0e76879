#pragma once

#include "formats/format_record.h"
#include "identify/detail_field.h"
#include "identify/file_bytes.h"

namespace zeph {

// Whether `format` is an office document of a family whose package states the program that wrote
// it: Office Open XML (Word, Excel, PowerPoint, Visio) and OpenDocument with its StarOffice XML
// forebears. Told by the MIME type, as the pattern files declare the formats.
bool isOfficeDocument(const FormatRecord& format);

// Appends "application", the program that wrote the document as the document states it, and for
// Office Open XML "application_version", the version of the application's format it claims. A
// package has them from a member: Office Open XML from its extended properties
// ("docProps/app.xml", or the part the package's relationships name), OpenDocument from its
// metadata ("meta.xml"); read with the ZIP reader's bounds, one member's first kMaxMemberContent
// bytes. A flat OpenDocument file has them in its head as identification read it. An element
// that is cut off, empty or not shown safely as text is left out.
void appendOfficeDetail(const FormatRecord& format, const FileBytes& bytes, Detail& out);

}  // namespace zeph
