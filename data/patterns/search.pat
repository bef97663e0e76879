; Formats whose signature has no fixed place: each is searched for in a window near the start.
; They come after every other definition, so a file whose signature sits where the fixed
; definitions expect it is still named by those.

#format_group Documents
; PDF readers accept bytes before the header (a web server's or a mail program's leftovers, a
; byte-order mark); the header must still come within the first KiB.
[PDF document]
extension = .pdf
mime = application/pdf
1..1018:5 = "%PDF-"
-1024..-5:5 = "%%EOF"

#format_group Text
; HTML whose doctype follows a byte-order mark, blank lines or a comment (groff writes two
; comment lines before it).
[HTML document]
extension = .html
mime = text/html
1..1024:14 = "<!DOCTYPE html" | "<!doctype html" | "<!DOCTYPE HTML" | "<!doctype HTML"

; XML whose declaration follows a byte-order mark or blank lines.
[XML document]
extension = .xml
mime = application/xml ; file says text/xml, an alias of it
1..64:6 = "<?xml "

; A mail message: the header lines come in any order, but a message written by a mail program
; has a sender, a date and a message identifier or MIME version among them.
[Mail message]
extension = .eml
mime = message/rfc822
0..4090:6 = "From: "
0..4090:6 = "Date: "
0..4084:12 = "Message-I" ?? ": " | "MIME-Version"
#optional
