; Vector graphics and drawings.
#format_group Images

; Windows metafiles: the placeable form (Aldus header) and the plain disk metafile, whose
; header (type 1 or 2, size 9 words, version 0x300) comes first.
[Windows metafile]
extension = .wmf
mime = image/wmf
0:6 = D7 CD C6 9A 00 00

[Windows metafile]
extension = .wmf
mime = image/wmf
0:6 = 01 00 09 00 00 03 | 02 00 09 00 00 03

; Enhanced metafile: the header record (type 1) with its " EMF" signature at 40.
[Windows enhanced metafile]
extension = .emf
mime = image/emf
0:4 = 01 00 00 00
40:4 = " EMF"
#optional

[CGM clear text metafile]
extension = .cgm
mime = image/cgm
0:5 = "BEGMF"

[Xfig drawing]
extension = .fig
mime = image/x-xfig
0:5 = "#FIG "

[AutoCAD slide]
extension = .sld
mime = image/x-autocad-slide ; no registry names it; the x- form of its name
0:16 = "AutoCAD Slide" 0D 0A 1A

; AutoCAD drawings name their release: R13 (AC1012) to 2018 (AC1032).
[AutoCAD drawing]
extension = .dwg
mime = image/vnd.dwg
0:6 = "AC1012" | "AC1014" | "AC1015" | "AC1018" | "AC1021" | "AC1024" | "AC1027" | "AC1032"

[AutoCAD binary DXF]
extension = .dxf
mime = image/vnd.dxf
0:22 = "AutoCAD Binary DXF" 0D 0A 1A 00

; ASCII DXF opens with group code 0 and the first SECTION, the code padded or not.
[AutoCAD DXF drawing]
extension = .dxf
mime = image/vnd.dxf
0:11 = "  0" 0A "SECTION"

[AutoCAD DXF drawing]
extension = .dxf
mime = image/vnd.dxf
0:12 = "  0" 0D 0A "SECTION"

[AutoCAD DXF drawing]
extension = .dxf
mime = image/vnd.dxf
0:9 = "0" 0A "SECTION"

[AutoCAD DXF drawing]
extension = .dxf
mime = image/vnd.dxf
0:10 = "0" 0D 0A "SECTION"

; A comment (group code 999) may come before the first SECTION: LibreCAD and QCAD name the DXF
; library that wrote the file there.
[AutoCAD DXF drawing]
extension = .dxf
mime = image/vnd.dxf
0:4 = "999" 0A
4..260:9 = "0" 0A "SECTION"
#optional

[AutoCAD DXF drawing]
extension = .dxf
mime = image/vnd.dxf
0:5 = "999" 0D 0A
5..260:10 = "0" 0D 0A "SECTION"
#optional

; HP-GL plots usually begin by initialising the plotter, often after a begin-plot command.
[HP-GL plot]
extension = .hpgl
mime = application/vnd.hp-hpgl
0:3 = "IN;" | "BP;"

; SVG whose root element comes first, without an XML declaration or comments before it.
[SVG image]
extension = .svg
mime = image/svg+xml
0:5 = "<svg " | "<svg" 0A | "<svg" 0D | "<svg" 09

; CorelDRAW drawings are RIFF files whose form names the version: "CDR" and a digit or
; letter, upper case for most releases, lower case for some.
[CorelDRAW drawing]
extension = .cdr
mime = application/vnd.corel-draw
0:4 = "RIFF"
8:4 = "CDR4" | "CDR5" | "CDR6" | "CDR7" | "CDR8" | "CDR9" | "CDRA" | "CDRB" | "CDRC" | "CDRD" | "CDRE" | "cdr7" | "cdr8" | "cdr9" | "cdrA" | "cdrB" | "cdrC" | "cdrD" | "cdrE"
#optional

; SVG with a document type declaration first.
[SVG image]
extension = .svg
mime = image/svg+xml
0:14 = "<!DOCTYPE svg "

; GNU plotutils metafiles, in the binary (1) and the portable text (2) form.
[GNU plot metafile]
extension = .meta
mime = application/x-gnuplot-metafile ; no registry names it; the x- form of its name
0:8 = "#PLOT 1" 0A | "#PLOT 2" 0A

; Three-dimensional models.
[PLY model]
extension = .ply
mime = model/x-ply ; no registry names it; the x- form of its name
0:11 = "ply" 0A "format "

[PLY model]
extension = .ply
mime = model/x-ply ; no registry names it; the x- form of its name
0:12 = "ply" 0D 0A "format "

; glTF binary container, version 2.
[glTF binary model]
extension = .glb
mime = model/gltf-binary
0:8 = "glTF" 02 00 00 00

; 3D Studio: the main chunk 4D4D, whose first sub-chunk is the version or the editor data.
[3D Studio model]
extension = .3ds
mime = image/x-3ds
0:2 = 4D 4D
6:2 = 02 00 | 3D 3D
#optional

[FBX model]
extension = .fbx
mime = model/x-fbx ; no registry names it; the x- form of its name
0:21 = "Kaydara FBX Binary  " 00

[FBX model]
extension = .fbx
mime = model/x-fbx ; no registry names it; the x- form of its name
0:6 = "; FBX "

; DirectX models: "xof", the format version and the encoding.
[DirectX model]
extension = .x
mime = model/x-directx ; no registry names it; the x- form of its name
0:4 = "xof "
8:4 = "txt " | "bin " | "tzip" | "bzip"
#optional

[Assimp binary dump]
extension = .assbin
mime = model/x-assbin ; no registry names it; the x- form of its name
0:19 = "ASSIMP.binary-dump."

; ASCII STL opens with "solid" and a name; an English text may too, so it is tried last.
#last_start
[STL model]
extension = .stl
mime = model/stl
0:6 = "solid "
#last_end
