; Formats whose signature has no fixed place: each is searched for in a window near the start.
; They come after every other definition, so a file whose signature sits where the fixed
; definitions expect it is still named by those.

#format_group Documents
; PDF readers accept bytes before the header (a web server's or a mail program's leftovers, a
; byte-order mark); the header must still come within the first KiB. Found this way it must be a
; whole line with a version, and the file must end with the end-of-file marker: a text that only
; mentions the header ("%PDF-1.7" in a note, or a pattern file like this one) stays text. The
; bytes before it must be text too: a header behind binary bytes is a PDF inside something else.
[PDF document]
extension = .pdf
mime = application/pdf
search = after-text
0..1013:10 = 0A "%PDF-1." ?? 0A | 0A "%PDF-1." ?? 0D | 0A "%PDF-2." ?? 0A | 0A "%PDF-2." ?? 0D
-1024..-5:5 = "%%EOF"
#optional
detail = pdf

[PDF document]
extension = .pdf
mime = application/pdf
0:8 = EF BB BF "%PDF-"
#optional
-1024..-5:5 = "%%EOF"
detail = pdf

; Readers also take a header behind bytes that are not text (what a transfer or a wrapper left)
; or one without the end marker (a file cut short), anywhere in the first KiB. Such a header must
; be followed by what only a PDF holds, the binary comment line or an object in bytes that are no
; plain text, which the program checks: a text that quotes a header stays text. A header at the
; very start is the plain rule's.
[PDF document]
extension = .pdf
mime = application/pdf
check = pdf-body
1..1019:5 = "%PDF-"
#optional
-1024..-5:5 = "%%EOF"

#format_group Text
; HTML whose doctype begins a line after blank lines or a comment (groff writes two comment
; lines before it); a doctype quoted inside a line is no page.
[HTML document]
kind = html
extension = .html
mime = text/html
search = after-text
0..1023:15 = 0A "<!DOCTYPE html" | 0A "<!doctype html" | 0A "<!DOCTYPE HTML" | 0A "<!doctype HTML"

; XML whose declaration begins a line after blank lines.
[XML document]
extension = .xml
mime = application/xml ; file says text/xml, an alias of it
search = after-text
0..63:7 = 0A "<?xml "

; A mail message whose first line is a header field other than those mail.pat knows to come
; first: the header lines come in any order, but a message written by a mail program has a
; sender, a date and a message identifier or MIME version among them, each at a line start. A
; text that merely quotes such lines further down does not begin with a header field.
[Mail message]
extension = .eml
mime = message/rfc822
0:8 = "Subject:" | "Reply-To" | "Sender: " | "Content-" | "DKIM-Sig" | "Received" | "Authenti" | "Return-p" | "Envelope" | "ARC-Seal" | "In-Reply" | "Referenc" | "User-Age" | "Organiza"
0..4089:7 = 0A "From: "
0..4089:7 = 0A "Date: "
0..4083:13 = 0A "Message-I" ?? ": " | 0A "MIME-Version"
#optional

[Mail message]
extension = .eml
mime = message/rfc822
0:6 = "Date: "
0..4089:7 = 0A "From: "
0..4083:13 = 0A "Message-I" ?? ": " | 0A "MIME-Version"
#optional

[Mail message]
extension = .eml
mime = message/rfc822
0:4 = "To: " | "Cc: "
0..4089:7 = 0A "From: "
0..4089:7 = 0A "Date: "
0..4083:13 = 0A "Message-I" ?? ": " | 0A "MIME-Version"
#optional

[Mail message]
extension = .eml
mime = message/rfc822
0:2 = "X-"
0..4089:7 = 0A "From: "
0..4089:7 = 0A "Date: "
0..4083:13 = 0A "Message-I" ?? ": " | 0A "MIME-Version"
#optional
