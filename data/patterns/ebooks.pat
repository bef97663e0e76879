; Electronic books. Most share the document colours.
#format_group Documents

; Palm database based books name their kind by type and creator at 60, after the 32-byte
; database name and the header fields. Kindle books (.azw, .azw3) are Mobipocket files.
[Mobipocket e-book]
extension = .mobi
mime = application/x-mobipocket-ebook
60:8 = "BOOKMOBI"

[PalmDOC e-book]
extension = .pdb
mime = application/vnd.palm
60:8 = "TEXtREAd"

[eReader e-book]
extension = .pdb
mime = application/vnd.palm
60:8 = "PNRdPPrs"

[zTXT e-book]
extension = .pdb
mime = application/vnd.palm
60:8 = "zTXTGPlm"

[Plucker e-book]
extension = .pdb
mime = application/vnd.palm
60:8 = "DataPlkr"

[TealDoc e-book]
extension = .pdb
mime = application/vnd.palm
60:8 = "TEXtTlDc"

[MS Reader e-book]
extension = .lit
mime = application/x-ms-reader ; file's name; no registry has one
0:8 = "ITOLITLS"

; Sony's BBeB books: "LRF" in UTF-16 and two zero bytes.
[BBeB e-book]
extension = .lrf
mime = application/x-sony-bbeb ; no registry names it; the x- form of its name
0:8 = L"LRF" 00 00

; Rocket e-book: the magic, version 2 and the "NUVO" signature.
[Rocket e-book]
extension = .rb
mime = application/x-rocketbook ; no registry names it; the x- form of its name
0:10 = B0 0C B0 0C 02 00 "NUVO"

[Shanda Bambook e-book]
extension = .snb
mime = application/x-snb ; no registry names it; the x- form of its name
0:8 = "SNBP000B"

[TCR e-book]
extension = .tcr
mime = application/x-tcr ; no registry names it; the x- form of its name
0:9 = "!!8-Bit!!"
