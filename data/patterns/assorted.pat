; Formats that real files still carry, each rare: old animations, game data, old archives and
; images, and the sidecars and gradients of image tools.

#format_group Images
; X bitmaps are C source: the width, height and bits of one bitmap, as pbmtoxbm, ImageMagick and
; the X tools write them ("#define name_width 8", ..., "static char name_bits[] = {").
[X bitmap image]
extension = .xbm
mime = image/x-xbitmap
0:8 = "#define "
8..80:7 = "_width "
8..200:8 = "_height "
16..300:7 = "_bits[]"
#optional

; Microsoft Paint's own images: "DanM" (version 1) or "LinS" (version 2), then the size.
[Microsoft Paint image]
extension = .msp
mime = image/x-msp ; no registered or shared-mime-info name; the x- form of the extension, as for other raster formats
0:4 = "DanM" | "LinS"

; Pixar image computer pictures: the magic 80 E8 00 00, which the OMF rule of the header
; analysis would otherwise doubt into an object file.
[Pixar image]
extension = .pxr
mime = image/x-pixar ; no registered or shared-mime-info name; the x- form of the maker, as for other raster formats
0:4 = 80 E8 00 00

; XISF (PixInsight): the signature and a header length, then an XML header. The XML is a header,
; not the document.
[XISF image]
extension = .xisf
mime = image/x-xisf ; no registered or shared-mime-info name; the x- form of the extension its format document uses
0:8 = "XISF0100"
16:5 = "<?xml" | "<xisf"
#optional

; XMP sidecar files as exiftool and image editors write them: a packet wrapper or the metadata
; root itself.
[XMP metadata]
extension = .xmp
mime = application/rdf+xml
0:16 = "<?xpacket begin="
17..200:11 = "<x:xmpmeta "
#optional

[XMP metadata]
extension = .xmp
mime = application/rdf+xml
0:11 = "<x:xmpmeta "

; GIMP gradients are text: the magic line, then (in newer files) the name, the segment count and
; one line per segment.
[GIMP gradient]
extension = .ggr
mime = text/x-gimp-ggr ; no registered or shared-mime-info name; GIMP installs no type for its gradients: the x- form of the extension, text since the file is
0:14 = "GIMP Gradient" 0A

#format_group Media
; Autodesk Animator FLI and Animator Pro FLC: the file size, the magic, the frame count; the
; first frame (or, in FLC files, a prefix chunk) follows the 128-byte header.
[FLIC animation]
extension = .flc
mime = video/x-flic
4:2 = 11 AF | 12 AF
132:2 = FA F1 | 00 F1
#optional

#format_group Data
; Doom engine data: an IWAD (a whole game) or a PWAD (a patch), then the lump count and the
; directory's offset.
[Doom WAD file]
extension = .wad
mime = application/x-doom
0:4 = "IWAD" | "PWAD"

#format_group Archives
; RAR archives written by versions before 1.5: their own magic "RE~^", not "Rar!".
[RAR archive (1.4)]
extension = .rar
mime = application/vnd.rar
0:4 = "RE~^"
