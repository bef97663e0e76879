; Fonts.
#format_group Fonts

; An sfnt font starts with its version and a table directory: the table count (below 256 in
; practice, so its high byte is 0), then searchRange and entrySelector, which follow from the
; count (16 times the largest power of two not above it, and that power's exponent). The
; version alone is too common a byte sequence to trust.
[TrueType font]
extension = .ttf
mime = font/ttf
0:4 = 00 01 00 00 | "true"
4:1 = 00
6:4 = 00 10 00 00 | 00 20 00 01 | 00 40 00 02 | 00 80 00 03 | 01 00 00 04 | 02 00 00 05
#optional
detail = sfnt

[OpenType font]
extension = .otf
mime = font/otf
0:5 = "OTTO" 00
6:4 = 00 10 00 00 | 00 20 00 01 | 00 40 00 02 | 00 80 00 03 | 01 00 00 04 | 02 00 00 05
#optional
detail = sfnt

; Windows fonts (.fon, the bitmap and vector fonts of Windows 3.x) are NE libraries that hold
; font resources and no code. The NE header lies where the MZ header points, so the program
; checks it and its resource table; the built-in analysis, which names such a file an NE
; library, leaves the name to this format. Its two bytes of signature put it in the last list.
#last_start
[Windows font]
extension = .fon
mime = application/x-ms-ne-executable ; no registry names it; the NE type file gives it
check = ne-font
0:2 = "MZ"
#last_end

[TrueType font collection]
extension = .ttc
mime = font/collection
0:8 = "ttcf" 00 01 00 00 | "ttcf" 00 02 00 00

; WOFF wraps a TrueType or CFF font; its flavour field names which.
[WOFF web font]
extension = .woff
mime = font/woff
0:4 = "wOFF"
4:4 = 00 01 00 00 | "OTTO" | "true"
#optional

[WOFF2 web font]
extension = .woff2
mime = font/woff2
0:4 = "wOF2"
4:4 = 00 01 00 00 | "OTTO" | "true"
#optional

; Type 1 fonts in their ASCII form are PostScript programs; they name themselves in their first
; line ("%!PS-AdobeFont-1.0" or "%!FontType1-1.0").
[PostScript Type 1 font]
extension = .pfa
mime = application/x-font-type1
0:11 = "%!PS-AdobeF" | "%!FontType1"

; Type 1 fonts in the binary PFB form: a segment header (marker 80, type 1 = ASCII) and the
; font's first line.
[PostScript Type 1 font]
extension = .pfb
mime = application/x-font-type1
0:2 = 80 01
6:11 = "%!PS-AdobeF" | "%!FontType1"
#optional

; A CFF font set wrapped in PostScript, as a resource file.
[PostScript CFF font set]
extension = .cff
mime = application/font-cff ; no registry names it; the name the font's own documentation gives
0:31 = "%!PS-Adobe-3.0 Resource-FontSet"

; Type 42 wraps a TrueType font into PostScript.
[PostScript Type 42 font]
extension = .t42
mime = application/postscript
0:17 = "%!PS-TrueTypeFont"

[Adobe font metrics]
extension = .afm
mime = application/x-font-afm
0:16 = "StartFontMetrics"

[BDF bitmap font]
extension = .bdf
mime = application/x-font-bdf
0:10 = "STARTFONT "

; X11 PCF: the magic, then the table count as a little-endian 32-bit number (below 256).
[PCF bitmap font]
extension = .pcf
mime = application/x-font-pcf
0:4 = 01 "fcp"
5:3 = 00 00 00
#optional

; Linux console fonts: PSF 1 with its mode (0 to 5) and PSF 2 with version 0.
[PC screen font]
extension = .psf
mime = application/x-font-linux-psf
0:2 = 36 04
2:1 = 00 | 01 | 02 | 03 | 04 | 05
#optional

[PC screen font 2]
extension = .psf
mime = application/x-font-linux-psf
0:8 = 72 B5 4A 86 00 00 00 00

[FontForge font source]
extension = .sfd
mime = application/vnd.font-fontforge-sfd
0:13 = "SplineFontDB:"

[GRUB font]
extension = .pf2
mime = application/x-font-pf2 ; file's name; no registry has one
0:12 = "FILE" 00 00 00 04 "PFF2"

; Embedded OpenType: the magic "LP" at 34 and a known version at 8.
[Embedded OpenType font]
extension = .eot
mime = application/vnd.ms-fontobject
34:2 = "LP"
8:4 = 01 00 00 00 | 01 00 02 00 | 02 00 02 00
#optional

; TeX fonts: packed (PK) and generic (GF) bitmaps open with a preamble command and the
; format's id. A PK file ends with its postamble (F5) and no-op fill (F6); a GF file, like
; DVI, with four to seven bytes 223.
[TeX packed font]
extension = .pk
mime = application/x-tex-pk
0:2 = F7 59
-1:1 = F5 | F6
#optional

[TeX generic font]
extension = .gf
mime = application/x-tex-gf
0:2 = F7 83
-4:4 = DF DF DF DF
#optional

