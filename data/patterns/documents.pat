; Documents.
#format_group Documents

; PDF: the header, and the "%%EOF" marker at the very end. The marker is followed by CR LF, LF,
; CR or nothing, and in the last case is preceded by a line end and the last digit of the
; cross-reference offset; a 7-byte window covers all of these cases. Incremental updates end
; with a marker too. Trailing bytes after it (some generators add them) make the result
; doubtful.
[PDF document]
extension = .pdf
0:5 = "%PDF-"
#optional
-7:7 = "%%EOF" 0D 0A | 0A "%%EOF" 0A | 0D "%%EOF" 0A | 0D "%%EOF" 0D | 0A "%%EOF" 0D | "0" 0A "%%EOF" | "1" 0A "%%EOF" | "2" 0A "%%EOF" | "3" 0A "%%EOF" | "4" 0A "%%EOF" | "5" 0A "%%EOF" | "6" 0A "%%EOF" | "7" 0A "%%EOF" | "8" 0A "%%EOF" | "9" 0A "%%EOF" | "0" 0D "%%EOF" | "1" 0D "%%EOF" | "2" 0D "%%EOF" | "3" 0D "%%EOF" | "4" 0D "%%EOF" | "5" 0D "%%EOF" | "6" 0D "%%EOF" | "7" 0D "%%EOF" | "8" 0D "%%EOF" | "9" 0D "%%EOF"

; Encapsulated PostScript declares itself in the first comment line, "%!PS-Adobe-3.0 EPSF-3.0"
; (versions 1.0 to 3.0); it comes before plain PostScript, which shares the start.
[Encapsulated PostScript]
extension = .eps
0:11 = "%!PS-Adobe-"
14:6 = " EPSF-"
#optional

; EPS with a binary preview (DOS EPS header).
[Encapsulated PostScript]
extension = .eps
0:4 = C5 D0 D3 C6

[PostScript document]
extension = .ps
0:4 = "%!PS"

[Rich Text Format document]
extension = .rtf
0:5 = "{\rtf"

; DjVu: an IFF container with the "AT&T" prefix; single-page, multi-page or shared data form.
[DjVu document]
extension = .djvu
0:8 = "AT&TFORM"
12:4 = "DJVU" | "DJVM" | "DJVI"
#optional

; The OLE2 compound file container of Word, Excel and PowerPoint 97-2003 (and of Windows
; Installer packages); Word documents are the most common of them.
[MS Office compound document]
extension = .doc
0:8 = D0 CF 11 E0 A1 B1 1A E1

; OpenDocument and EPUB are ZIP archives whose first member must be an uncompressed file
; "mimetype" without extra field, so its name starts at 30 and its content, the media type,
; right after it; the next local header follows the media type, which rules out longer media
; types that share the prefix (templates).
[OpenDocument text]
extension = .odt
0:4 = "PK" 03 04
30:51 = "mimetypeapplication/vnd.oasis.opendocument.text" "PK" 03 04
#optional

[OpenDocument spreadsheet]
extension = .ods
0:4 = "PK" 03 04
30:58 = "mimetypeapplication/vnd.oasis.opendocument.spreadsheet" "PK" 03 04
#optional

[OpenDocument presentation]
extension = .odp
0:4 = "PK" 03 04
30:59 = "mimetypeapplication/vnd.oasis.opendocument.presentation" "PK" 03 04
#optional

[EPUB electronic book]
extension = .epub
0:4 = "PK" 03 04
30:32 = "mimetypeapplication/epub+zip" "PK" 03 04
#optional
