; Fonts.
#format_group Fonts

; An sfnt font starts with its version and a table directory: the table count (below 256 in
; practice, so its high byte is 0), then searchRange and entrySelector, which follow from the
; count (16 times the largest power of two not above it, and that power's exponent). The
; version alone is too common a byte sequence to trust.
[TrueType font]
extension = .ttf
0:4 = 00 01 00 00 | "true"
4:1 = 00
6:4 = 00 10 00 00 | 00 20 00 01 | 00 40 00 02 | 00 80 00 03 | 01 00 00 04 | 02 00 00 05
#optional

[OpenType font]
extension = .otf
0:5 = "OTTO" 00
6:4 = 00 10 00 00 | 00 20 00 01 | 00 40 00 02 | 00 80 00 03 | 01 00 00 04 | 02 00 00 05
#optional

[TrueType font collection]
extension = .ttc
0:8 = "ttcf" 00 01 00 00 | "ttcf" 00 02 00 00

; WOFF wraps a TrueType or CFF font; its flavour field names which.
[WOFF web font]
extension = .woff
0:4 = "wOFF"
4:4 = 00 01 00 00 | "OTTO" | "true"
#optional

[WOFF2 web font]
extension = .woff2
0:4 = "wOF2"
4:4 = 00 01 00 00 | "OTTO" | "true"
#optional

; Type 1 fonts in their ASCII form are PostScript programs; they name themselves in their first
; line ("%!PS-AdobeFont-1.0" or "%!FontType1-1.0").
[PostScript Type 1 font]
extension = .pfa
0:11 = "%!PS-AdobeF" | "%!FontType1"
