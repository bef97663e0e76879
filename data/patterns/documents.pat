; Documents.
#format_group Documents

; PDF: the header, and the "%%EOF" marker at the very end. The marker is followed by CR LF, LF,
; CR or nothing, and in the last case is preceded by a line end and the last digit of the
; cross-reference offset; a 7-byte window covers all of these cases. Incremental updates end
; with a marker too. Trailing bytes after it (some generators add them) make the result
; doubtful.
[PDF document]
extension = .pdf
mime = application/pdf
0:5 = "%PDF-"
#optional
-7:7 = "%%EOF" 0D 0A | 0A "%%EOF" 0A | 0D "%%EOF" 0A | 0D "%%EOF" 0D | 0A "%%EOF" 0D | "0" 0A "%%EOF" | "1" 0A "%%EOF" | "2" 0A "%%EOF" | "3" 0A "%%EOF" | "4" 0A "%%EOF" | "5" 0A "%%EOF" | "6" 0A "%%EOF" | "7" 0A "%%EOF" | "8" 0A "%%EOF" | "9" 0A "%%EOF" | "0" 0D "%%EOF" | "1" 0D "%%EOF" | "2" 0D "%%EOF" | "3" 0D "%%EOF" | "4" 0D "%%EOF" | "5" 0D "%%EOF" | "6" 0D "%%EOF" | "7" 0D "%%EOF" | "8" 0D "%%EOF" | "9" 0D "%%EOF"
detail version = text@5:3
detail = pdf

; Encapsulated PostScript declares itself in the first comment line, "%!PS-Adobe-3.0 EPSF-3.0"
; (versions 1.0 to 3.0); it comes before plain PostScript, which shares the start.
[Encapsulated PostScript]
extension = .eps
mime = application/postscript
0:11 = "%!PS-Adobe-"
14:6 = " EPSF-"
#optional

; EPS with a binary preview (DOS EPS header).
[Encapsulated PostScript]
extension = .eps
mime = application/postscript
0:4 = C5 D0 D3 C6

[PostScript document]
extension = .ps
mime = application/postscript
0:4 = "%!PS"

[Forms Data Format document]
extension = .fdf
mime = application/fdf ; registered; file says application/vnd.fdf
0:7 = "%FDF-1."

[Rich Text Format document]
extension = .rtf
mime = application/rtf ; file says text/rtf, an alias of it
0:5 = "{\rtf"

; DjVu: an IFF container with the "AT&T" prefix; single-page, multi-page or shared data form.
[DjVu document]
extension = .djvu
mime = image/vnd.djvu
0:8 = "AT&TFORM"
12:4 = "DJVU" | "DJVM" | "DJVI"
#optional

; The device-independent output of GNU troff names its device first ("x T ps").
[troff output]
extension = !
mime = text/plain
0:4 = "x T "

; TeX device-independent output: the preamble with format 2, and the postamble, which ends
; with the format byte and four to seven fill bytes 223.
[TeX DVI document]
extension = .dvi
mime = application/x-dvi
0:2 = F7 02
-4:4 = DF DF DF DF
#optional

; Lotus 1-2-3 worksheets open with a BOF record (type 0) whose version tells the release:
; 0404 for 1-2-3 release 1 (.wks), 0406 for release 2 (.wk1), followed by the next record,
; whose type is below 256. Releases 3 and later use a 26-byte BOF: 1000 for release 3
; (.wk3), 1002 for release 4 (.wk4), 1003 and 1005 for 1-2-3 97 and Millennium (.123).
[Lotus 1-2-3 worksheet]
extension = .wk1
mime = application/vnd.lotus-1-2-3
0:6 = 00 00 02 00 06 04 | 00 00 02 00 04 04
7:1 = 00
#optional

[Lotus 1-2-3 worksheet]
extension = .wk3
mime = application/vnd.lotus-1-2-3
0:6 = 00 00 1A 00 00 10
6:2 = 04 00
#optional

[Lotus 1-2-3 worksheet]
extension = .wk4
mime = application/vnd.lotus-1-2-3
0:6 = 00 00 1A 00 02 10
6:2 = 04 00
#optional

[Lotus 1-2-3 worksheet]
extension = .123
mime = application/vnd.lotus-1-2-3
0:6 = 00 00 1A 00 03 10 | 00 00 1A 00 05 10
6:2 = 04 00
#optional

; Quattro Pro writes the Lotus BOF record (type 0, two bytes long) with versions of its own:
; 5120 and 5121 for Quattro Pro for DOS (.wq1, .wq2), 1001 for Quattro Pro for Windows 1
; (.wb1), 1002 for versions 5 and 6 (.wb2). Later versions keep the notebook in a compound file.
[Quattro Pro spreadsheet]
extension = .wq1
mime = application/x-quattropro
0:6 = 00 00 02 00 20 51 | 00 00 02 00 21 51

[Quattro Pro spreadsheet]
extension = .wb1
mime = application/x-quattropro
0:6 = 00 00 02 00 01 10

[Quattro Pro spreadsheet]
extension = .wb2
mime = application/x-quattropro
0:6 = 00 00 02 00 02 10

; Excel 2 to 4 worksheets stand alone, without the OLE2 container of later versions: a BOF
; record of BIFF2, BIFF3 or BIFF4 whose document type is a worksheet (0010).
[Excel 2-4 worksheet]
extension = .xls
mime = application/vnd.ms-excel
0:4 = 09 00 04 00 | 09 02 06 00 | 09 04 06 00
6:2 = 10 00
#optional

; SYLK, the symbolic link format of Multiplan and Excel: an "ID" record naming the producer.
[SYLK spreadsheet]
extension = .slk
mime = text/spreadsheet
0:4 = "ID;P"

; DIF: the TABLE header item and its version line.
[DIF spreadsheet]
extension = .dif
mime = text/x-dif ; no registry names it; the text form of file's application/x-dif
0:9 = "TABLE" 0D 0A "0," | "TABLE" 0A "0,1"

; WordPerfect: the prefix with product 1 (WordPerfect) and a file type; version 5 has major
; version 0, 6 and later 2.
[WordPerfect document]
extension = .wpd
mime = application/vnd.wordperfect
0:4 = FF "WPC"
8:2 = 01 0A
#optional

[WordPerfect graphics]
extension = .wpg
mime = application/x-wpg
0:4 = FF "WPC"
8:2 = 01 16
#optional

[WordPerfect macro]
extension = .wpm
mime = application/x-wordperfect-wpm ; file's name; no registry has one
0:4 = FF "WPC"
8:2 = 01 01
#optional

; Word for DOS and Windows Write share the header magic; Write keeps the page count at 96,
; which Word for DOS leaves zero. Write 3.1 files with OLE objects use the magic BE32.
[Word for DOS document]
extension = .doc
mime = application/msword
0:8 = 31 BE 00 00 00 AB 00 00
96:2 = 00 00
#optional

[Windows Write document]
extension = .wri
mime = application/x-mswrite
0:8 = 31 BE 00 00 00 AB 00 00 | 32 BE 00 00 00 AB 00 00

; Word for Windows 1 and 2 (magic and file format version), Word for Macintosh 4 and 5.
[Word 1-2 for Windows document]
extension = .doc
mime = application/msword
0:4 = 9B A5 21 00 | DB A5 2D 00

[Word for Macintosh document]
extension = .doc
mime = application/msword
0:4 = FE 37 00 1C | FE 37 00 23

[Lotus Word Pro document]
extension = .lwp
mime = application/vnd.lotus-wordpro
0:8 = "WordPro" 00

[Hangul word processor document]
extension = .hwp
mime = application/x-hwp
0:17 = "HWP Document File"

[LyX document]
extension = .lyx
mime = application/x-lyx
0:5 = "#LyX "

[PostScript printer description]
extension = .ppd
mime = application/vnd.cups-ppd
0:11 = "*PPD-Adobe:"

[FrameMaker document]
extension = .fm
mime = application/vnd.framemaker
0:10 = "<MakerFile"

[FrameMaker MIF document]
extension = .mif
mime = application/vnd.mif
0:8 = "<MIFFile"

; QuarkXPress 3 and later: the byte order ("II" or "MM") and the "XPR" signature.
[QuarkXPress document]
extension = .qxd
mime = application/vnd.quark.quarkxpress
0:7 = 00 00 "IIXPR" | 00 00 "MMXPR"

[InDesign document]
extension = .indd
mime = application/x-indesign ; no registry names it; the x- form of its name
0:16 = 06 06 ED F5 D8 1D 46 E5 BD 31 EF E7 FE 74 B7 1D

; Windows HTML help: the ITSF header, version 3.
[Windows HTML help]
extension = .chm
mime = application/vnd.ms-htmlhelp
0:8 = "ITSF" 03 00 00 00

[Windows help]
extension = .hlp
mime = application/winhlp
0:4 = 3F 5F 03 00

; Printer data. PJL jobs start with the universal exit language command; PCL XL streams with
; their stream header; PCL 5 jobs with a printer reset followed by another escape sequence.
[PJL printer job]
extension = .prn
mime = application/vnd.hp-pjl ; no registry names it; the vnd. name HP's printers use
0:9 = 1B "%-12345X"

[PCL XL printer data]
extension = .pxl
mime = application/vnd.hp-pclxl
0:12 = ") HP-PCL XL;"

[PCL printer data]
extension = .pcl
mime = application/vnd.hp-pcl
0:3 = 1B "E" 1B

; Epson ESC/P2 raster jobs: the printer reset is left out by some drivers, so the anchor is
; the command that selects graphics mode, which they send first.
[ESC/P2 printer data]
extension = .prn
mime = application/vnd.epson.escpr ; no registry names it; the vnd. name the printing system uses
0:6 = 1B "(G" 01 00 01

; CUPS raster in either byte order and raster versions 1 to 3; PWG raster is version 2 with
; its own name after the magic.
[PWG raster printer data]
extension = .pwg
mime = image/pwg-raster
0:13 = "RaS2PwgRaster"

[CUPS raster printer data]
extension = .ras
mime = application/vnd.cups-raster
0:4 = "RaSt" | "tSaR" | "RaS2" | "2SaR" | "RaS3" | "3SaR"

[Apple raster printer data]
extension = .urf
mime = image/urf ; no registry names it; the name the printing system uses
0:8 = "UNIRAST" 00

[Structured fax file]
extension = .sff
mime = image/x-sff ; no registry names it; the x- form of its name
0:4 = "Sfff"

; The OLE2 compound file container of Word, Excel and PowerPoint 97-2003, Windows Installer
; packages and many more: containers.pat names the kinds it knows by their streams; any other
; compound file has no one extension.
[OLE2 compound document]
extension = !
mime = application/x-ole-storage
0:8 = D0 CF 11 E0 A1 B1 1A E1

; OpenDocument and EPUB are ZIP archives whose first member must be an uncompressed file
; "mimetype" without extra field, so its name starts at 30 and its content, the media type,
; right after it; the next local header follows the media type, which rules out longer media
; types that share the prefix (templates).
[OpenDocument text]
extension = .odt
mime = application/vnd.oasis.opendocument.text
0:4 = "PK" 03 04
30:51 = "mimetypeapplication/vnd.oasis.opendocument.text" "PK" 03 04
#optional

[OpenDocument spreadsheet]
extension = .ods
mime = application/vnd.oasis.opendocument.spreadsheet
0:4 = "PK" 03 04
30:58 = "mimetypeapplication/vnd.oasis.opendocument.spreadsheet" "PK" 03 04
#optional

[OpenDocument presentation]
extension = .odp
mime = application/vnd.oasis.opendocument.presentation
0:4 = "PK" 03 04
30:59 = "mimetypeapplication/vnd.oasis.opendocument.presentation" "PK" 03 04
#optional

[OpenDocument drawing]
extension = .odg
mime = application/vnd.oasis.opendocument.graphics
0:4 = "PK" 03 04
30:55 = "mimetypeapplication/vnd.oasis.opendocument.graphics" "PK" 03 04
#optional

[OpenDocument formula]
extension = .odf
mime = application/vnd.oasis.opendocument.formula
0:4 = "PK" 03 04
30:54 = "mimetypeapplication/vnd.oasis.opendocument.formula" "PK" 03 04
#optional

[OpenDocument text template]
extension = .ott
mime = application/vnd.oasis.opendocument.text-template
0:4 = "PK" 03 04
30:56 = "mimetypeapplication/vnd.oasis.opendocument.text-template"
#optional

[OpenDocument sheet template]
extension = .ots
mime = application/vnd.oasis.opendocument.spreadsheet-template
0:4 = "PK" 03 04
30:63 = "mimetypeapplication/vnd.oasis.opendocument.spreadsheet-template"
#optional

[OpenDocument slides template]
extension = .otp
mime = application/vnd.oasis.opendocument.presentation-template
0:4 = "PK" 03 04
30:64 = "mimetypeapplication/vnd.oasis.opendocument.presentation-template"
#optional

[OpenDocument drawing template]
extension = .otg
mime = application/vnd.oasis.opendocument.graphics-template
0:4 = "PK" 03 04
30:60 = "mimetypeapplication/vnd.oasis.opendocument.graphics-template"
#optional

; The XML formats of StarOffice and OpenOffice.org 1 use the same layout.
[StarOffice XML text]
extension = .sxw
mime = application/vnd.sun.xml.writer
0:4 = "PK" 03 04
30:38 = "mimetypeapplication/vnd.sun.xml.writer"
#optional

[StarOffice XML spreadsheet]
extension = .sxc
mime = application/vnd.sun.xml.calc
0:4 = "PK" 03 04
30:36 = "mimetypeapplication/vnd.sun.xml.calc"
#optional

[StarOffice XML presentation]
extension = .sxi
mime = application/vnd.sun.xml.impress
0:4 = "PK" 03 04
30:39 = "mimetypeapplication/vnd.sun.xml.impress"
#optional

[StarOffice XML drawing]
extension = .sxd
mime = application/vnd.sun.xml.draw
0:4 = "PK" 03 04
30:36 = "mimetypeapplication/vnd.sun.xml.draw"
#optional

; Office Open XML packages, XPS and the other Open Packaging kinds are named by their members
; and content types: see containers.pat.

[EPUB electronic book]
extension = .epub
mime = application/epub+zip
0:4 = "PK" 03 04
30:32 = "mimetypeapplication/epub+zip" "PK" 03 04
#optional
