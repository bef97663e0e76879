; Images.
#format_group Images

; PNG: the signature and the IHDR chunk, which must come first (length 13). The IEND chunk
; (empty, with its fixed CRC) ends every complete file; a PNG cut short is reported as doubtful.
[PNG image]
extension = .png
mime = image/png
0:16 = 89 "PNG" 0D 0A 1A 0A 00 00 00 0D "IHDR"
#optional
-12:12 = 00 00 00 00 "IEND" AE 42 60 82
; IHDR: sides of 1 to 2^31-1, the depth of a sample, the colour type and the interlace method.
detail width = u32be@16 in 1..0x7FFFFFFF
detail height = u32be@20 in 1..0x7FFFFFFF
detail bit_depth = u8@24 {1: 1, 2: 2, 4: 4, 8: 8, 16: 16}
detail colour = u8@25 {0: grey, 2: rgb, 3: palette, 4: grey, 6: rgba}
detail interlaced = u8@28 {0: false, 1: true}
detail = png

; JPEG-LS: the start of image followed straight by the JPEG-LS frame header (SOF55).
[JPEG-LS image]
extension = .jls
mime = image/jls
0:4 = FF D8 FF F7

; Apple's iOS PNG variant puts its CgBI chunk before IHDR.
[Apple CgBI PNG image]
extension = .png
mime = image/png
0:16 = 89 "PNG" 0D 0A 1A 0A 00 00 00 04 "CgBI"

; JPEG: start of image and the first marker. The end-of-image marker is not checked, since many
; cameras append data after it.
[JPEG image]
extension = .jpg
mime = image/jpeg
0:3 = FF D8 FF
detail = jpeg

[GIF image]
extension = .gif
mime = image/gif
0:6 = "GIF87a" | "GIF89a"
; The logical screen's sides.
detail width = u16le@6 in 1..65535
detail height = u16le@8 in 1..65535
detail = gif

; BMP: "BM" alone is too short to trust, so the reserved zero fields and the size of the
; information header that follows the file header (one of the known versions) are checked too.
[BMP image]
extension = .bmp
mime = image/bmp
0:2 = "BM"
6:4 = 00 00 00 00
14:4 = 0C 00 00 00 | 28 00 00 00 | 34 00 00 00 | 38 00 00 00 | 40 00 00 00 | 6C 00 00 00 | 7C 00 00 00
#optional
detail = bmp

; TIFF, little-endian ("II") or big-endian ("MM"), with the magic 42 in that byte order.
[TIFF image]
extension = .tif
mime = image/tiff
0:4 = "II" 2A 00 | "MM" 00 2A
detail = tiff

; BigTIFF: magic 43 in the file's byte order, then the size of offsets (8) and a zero word.
[BigTIFF image]
extension = .tif
mime = image/tiff
0:8 = "II" 2B 00 08 00 00 00 | "MM" 00 2B 00 08 00 00
detail = tiff

; WebP: a RIFF container of form "WEBP" whose first chunk is lossy, lossless or extended.
[WebP image]
extension = .webp
mime = image/webp
0:4 = "RIFF"
8:8 = "WEBPVP8 " | "WEBPVP8L" | "WEBPVP8X"
#optional
detail = webp

[Photoshop image]
extension = .psd
mime = image/vnd.adobe.photoshop
0:6 = "8BPS" 00 01
; Channels (12), height (14), width (18), depth (22) and colour mode (24).
detail width = u32be@18 in 1..300000
detail height = u32be@14 in 1..300000
detail bit_depth = u16be@22 {1: 1, 8: 8, 16: 16, 32: 32}
detail colour = u16be@24 {1: grey, 2: palette, 3: rgb, 4: cmyk}

; JPEG 2000 files open with a signature box and a file type box, whose brand tells the
; extended (JPX) and compound (JPM) forms and Motion JPEG 2000 from plain JP2.
[JPEG 2000 extended image]
extension = .jpx
mime = image/jpx
0:12 = 00 00 00 0C "jP  " 0D 0A 87 0A
16:8 = "ftypjpx "
#optional
detail = jpeg2000

[JPEG 2000 compound image]
extension = .jpm
mime = image/jpm
0:12 = 00 00 00 0C "jP  " 0D 0A 87 0A
16:8 = "ftypjpm "
#optional
detail = jpeg2000

[Motion JPEG 2000 video]
extension = .mj2
mime = video/mj2
0:12 = 00 00 00 0C "jP  " 0D 0A 87 0A
16:8 = "ftypmjp2"
#optional

; JPEG 2000 (JP2): the signature box.
[JPEG 2000 image]
extension = .jp2
mime = image/jp2
0:12 = 00 00 00 0C "jP  " 0D 0A 87 0A
detail brand = text@20:4
detail = jpeg2000

; HEIF and AVIF are ISO media files told apart by the major brand of their "ftyp" box; they
; must not fall to the generic MP4 definition of media.pat.
[HEIC image]
extension = .heic
mime = image/heif ; file says image/heic, an alias of it
4:8 = "ftypheic" | "ftypheix" | "ftypheim" | "ftypheis" | "ftyphevc" | "ftyphevx"
detail brand = text@8:4
detail = heif

; Still images of the generic HEIF brands, whatever their codec.
[HEIF image]
extension = .heif
mime = image/heif
4:8 = "ftypmif1" | "ftypmsf1"
detail brand = text@8:4
detail = heif

[AVIF image]
extension = .avif
mime = image/avif
4:8 = "ftypavif" | "ftypavis"
detail brand = text@8:4
detail = heif

; A JPEG 2000 codestream starts with the SOC marker and the SIZ marker, which must follow it.
[JPEG 2000 codestream]
extension = .j2k
mime = image/x-jp2-codestream
0:4 = FF 4F FF 51
detail = jpeg2000

; JPEG XL: the bare codestream ("FF 0A", too short alone, so the first size byte must hold a
; small-image flag or a plausible height) is left out; the ISO container has a signature box.
[JPEG XL image]
extension = .jxl
mime = image/jxl
0:12 = 00 00 00 0C "JXL " 0D 0A 87 0A

; JPEG XR (HD Photo): a TIFF-like header with its own magic 0xBC and version 1.
[JPEG XR image]
extension = .jxr
mime = image/jxr
0:4 = "II" BC 01

; Photoshop large document format (version 2 of the PSD header).
[Photoshop large image]
extension = .psb
mime = image/vnd.adobe.photoshop
0:6 = "8BPS" 00 02
detail width = u32be@18 in 1..300000
detail height = u32be@14 in 1..300000
detail bit_depth = u16be@22 {1: 1, 8: 8, 16: 16, 32: 32}
detail colour = u16be@24 {1: grey, 2: palette, 3: rgb, 4: cmyk}

[GIMP image]
extension = .xcf
mime = image/x-xcf
0:9 = "gimp xcf "

[Paint Shop Pro image]
extension = .psp
mime = image/x-paintshoppro ; no registry names it; the x- form of its name
0:28 = "Paint Shop Pro Image File" 0A 1A 00

[QOI image]
extension = .qoi
mime = image/x-qoi ; file's name; no registry has one
0:4 = "qoif"
detail width = u32be@4 in 1..0x7FFFFFFF
detail height = u32be@8 in 1..0x7FFFFFFF
detail colour = u8@12 {3: rgb, 4: rgba}

; Netpbm: "P", the kind digit (plain text forms 1 to 3, raw forms 4 to 6), whitespace, then the
; width or a comment. A text file rarely starts so; a Phar Lap executable ("P2", "P3" and a
; binary header) never has whitespace at 2.
[Netpbm bitmap]
extension = .pbm
mime = image/x-portable-bitmap
0:3 = "P1" 0A | "P1 " | "P1" 0D | "P1" 09 | "P4" 0A | "P4 " | "P4" 0D | "P4" 09
3:1 = "0" | "1" | "2" | "3" | "4" | "5" | "6" | "7" | "8" | "9" | "#" | 0A | 0D | 20 | 09
#optional
detail = netpbm

[Netpbm greymap]
extension = .pgm
mime = image/x-portable-graymap
0:3 = "P2" 0A | "P2 " | "P2" 0D | "P2" 09 | "P5" 0A | "P5 " | "P5" 0D | "P5" 09
3:1 = "0" | "1" | "2" | "3" | "4" | "5" | "6" | "7" | "8" | "9" | "#" | 0A | 0D | 20 | 09
#optional
detail = netpbm

[Netpbm pixmap]
extension = .ppm
mime = image/x-portable-pixmap
0:3 = "P3" 0A | "P3 " | "P3" 0D | "P3" 09 | "P6" 0A | "P6 " | "P6" 0D | "P6" 09
3:1 = "0" | "1" | "2" | "3" | "4" | "5" | "6" | "7" | "8" | "9" | "#" | 0A | 0D | 20 | 09
#optional
detail = netpbm

; XV's thumbnails are "P7 332" files; real PAM files go on with their header lines.
[XV thumbnail image]
extension = .xv
mime = image/x-xv-thumbnail ; file's name; no registry has one
0:7 = "P7 332" 0A

[Netpbm PAM image]
extension = .pam
mime = image/x-portable-arbitrarymap ; file's name; no registry has one
0:3 = "P7" 0A
3:1 = "W" | "H" | "D" | "M" | "T" | "E" | "#"
#optional
detail = netpbm

; Portable float map: colour ("PF") or grey ("Pf"), then the width.
[Portable float map image]
extension = .pfm
mime = image/x-portable-floatmap ; no registry names it; the x- form of its name
0:3 = "PF" 0A | "Pf" 0A
3:1 = "0" | "1" | "2" | "3" | "4" | "5" | "6" | "7" | "8" | "9"
#optional

[Sun raster image]
extension = .ras
mime = image/x-sun-raster
0:4 = 59 A6 6A 95
detail width = u32be@4 in 1..0x7FFFFFFF
detail height = u32be@8 in 1..0x7FFFFFFF
detail bit_depth = u32be@12 {1: 1, 8: 8, 24: 24, 32: 32}

; SGI image: magic 474, then storage (verbatim or RLE), bytes per channel (1 or 2) and the
; dimension (1 to 3).
[SGI image]
extension = .sgi
mime = image/x-sgi
0:2 = 01 DA
2:2 = 00 01 | 00 02 | 01 01 | 01 02
4:2 = 00 01 | 00 02 | 00 03
#optional
detail width = u16be@6 in 1..65535
detail height = u16be@8 in 1..65535
detail bit_depth = u8@3 {1: 8, 2: 16}

; X11 cursor files: the magic and the header size, 16 bytes.
[X11 cursor]
extension = !
mime = image/x-xcursor
0:8 = "Xcur" 10 00 00 00

[X pixmap image]
extension = .xpm
mime = image/x-xpixmap
0:9 = "/* XPM */"

; X window dump, version 7: the header size comes first, so the version is the anchor; the
; pixmap format (0 to 2) must follow it.
[X window dump image]
extension = .xwd
mime = image/x-xwindowdump
0:2 = 00 00
4:4 = 00 00 00 07
8:4 = 00 00 00 00 | 00 00 00 01 | 00 00 00 02
#optional
detail width = u32be@16 in 1..0x7FFFFFFF
detail height = u32be@20 in 1..0x7FFFFFFF
detail bit_depth = u32be@12 in 1..32

; PCX: manufacturer 10, a known version, RLE encoding and 1, 2, 4 or 8 bits per plane.
[PCX image]
extension = .pcx
mime = image/vnd.zbrush.pcx ; file says image/x-pcx, an alias of it
0:1 = 0A
1:1 = 00 | 02 | 03 | 04 | 05
2:2 = 01 01 | 01 02 | 01 04 | 01 08
#optional
detail = pcx

[Multi-page PCX image]
extension = .dcx
mime = image/x-dcx ; file's name; no registry has one
0:4 = B1 68 DE 3A

[farbfeld image]
extension = .ff
mime = image/x-farbfeld ; no registry names it; the x- form of its name
0:8 = "farbfeld"
detail width = u32be@8 in 1..0x7FFFFFFF
detail height = u32be@12 in 1..0x7FFFFFFF

[ImageMagick image]
extension = .miff
mime = image/x-miff ; file's name; no registry has one
0:14 = "id=ImageMagick"

[MNG animation]
extension = .mng
mime = video/x-mng
0:8 = 8A "MNG" 0D 0A 1A 0A
; The MHDR chunk comes first.
detail width = u32be@16 in 1..0x7FFFFFFF
detail height = u32be@20 in 1..0x7FFFFFFF

[JNG image]
extension = .jng
mime = image/x-jng
0:8 = 8B "JNG" 0D 0A 1A 0A
; The JHDR chunk comes first.
detail width = u32be@16 in 1..0x7FFFFFFF
detail height = u32be@20 in 1..0x7FFFFFFF

[OpenEXR image]
extension = .exr
mime = image/x-exr
0:4 = 76 2F 31 01

[Radiance HDR image]
extension = .hdr
mime = image/vnd.radiance
0:10 = "#?RADIANCE"

[Radiance HDR image]
extension = .hdr
mime = image/vnd.radiance
0:7 = "#?RGBE" 0A

; DPX, in either byte order.
[DPX image]
extension = .dpx
mime = image/dpx
0:4 = "SDPX" | "XPDS"

[Cineon image]
extension = .cin
mime = image/cineon ; no registry names it; the name its format's successor (DPX) registered for it
0:4 = 80 2A 5F D7 | D7 5F 2A 80

; Khoros VIFF: magic, file type 1, release 1 and version 3.
[Khoros VIFF image]
extension = .viff
mime = image/x-viff ; no registry names it; the x- form of its name
0:4 = AB 01 01 03

; DirectDraw surface: the magic and the header size, 124.
[DirectDraw surface]
extension = .dds
mime = image/x-dds
0:8 = "DDS " 7C 00 00 00
detail width = u32le@16 in 1..0x7FFFFFFF
detail height = u32le@12 in 1..0x7FFFFFFF

; Other GPU texture containers: PowerVR version 3, ASTC and Valve's VTF.
[PowerVR texture]
extension = .pvr
mime = image/x-pvr ; no registry names it; the x- form of its name
0:4 = "PVR" 03
detail width = u32le@28 in 1..0x7FFFFFFF
detail height = u32le@24 in 1..0x7FFFFFFF

[ASTC texture]
extension = .astc
mime = image/astc
0:4 = 13 AB A1 5C

[Valve texture]
extension = .vtf
mime = image/vnd.valve.source.texture
0:4 = "VTF" 00
detail width = u16le@16 in 1..65535
detail height = u16le@18 in 1..65535

[Khronos texture]
extension = .ktx
mime = image/ktx
0:12 = AB "KTX 11" BB 0D 0A 1A 0A

[Khronos texture 2]
extension = .ktx2
mime = image/ktx2
0:12 = AB "KTX 20" BB 0D 0A 1A 0A

[VICAR image]
extension = .vic
mime = image/x-vicar ; no registry names it; the x- form of its name
0:8 = "LBLSIZE="

; Amiga IFF bitmaps: interleaved and chunky ("PBM ") forms.
[IFF ILBM image]
extension = .iff
mime = image/x-ilbm
0:4 = "FORM"
8:4 = "ILBM" | "PBM "
#optional

[Utah RLE image]
extension = .rle
mime = image/rle
0:2 = 52 CC
10:1 = 00 | 01 | 02 | 03 | 04 | 05 | 06 | 07 | 08 | 09 | 0A | 0B | 0C | 0D | 0E | 0F
#optional

[CMU window manager bitmap]
extension = .cmu
mime = image/x-cmu-bitmap ; no registry names it; the x- form of its name
0:4 = F1 00 40 BB

[Sun icon]
extension = .icon
mime = image/x-sun-icon ; no registry names it; the x- form of its name
0:24 = "/* Format_version=1, Wid"

[Garmin bitmap]
extension = .srf
mime = image/x-garmin-srf ; no registry names it; the x- form of its name
0:16 = "GARMIN BITMAP 01"

[BPG image]
extension = .bpg
mime = image/bpg ; file's name; no registry has one
0:4 = "BPG" FB

[FLIF image]
extension = .flif
mime = image/flif ; no registry names it; the name its project uses
0:4 = "FLIF"

; Windows animated cursor, a RIFF container of form "ACON".
[Windows animated cursor]
extension = .ani
mime = application/x-navi-animation
0:4 = "RIFF"
8:4 = "ACON"
#optional

; Layered images of OpenRaster and Krita: ZIP archives whose first member is the stored
; "mimetype" file.
[OpenRaster image]
extension = .ora
mime = image/openraster
0:4 = "PK" 03 04
30:24 = "mimetypeimage/openraster"
#optional

[Krita image]
extension = .kra
mime = application/x-krita
0:4 = "PK" 03 04
30:27 = "mimetypeapplication/x-krita"
#optional

; Macintosh PICT files keep a 512-byte header for applications, then the picture size, the
; frame and the version opcode: 0011 02FF for version 2, 1101 for version 1.
[Macintosh PICT image]
extension = .pct
mime = image/x-pict
522:4 = 00 11 02 FF

[Macintosh PICT image]
extension = .pct
mime = image/x-pict
522:2 = 11 01

[ImageMagick pixel cache]
extension = .mpc
mime = image/x-mpc ; no registry names it; the x- form of its name
0:19 = "id=MagickPixelCache"

; VIPS images: the magic in the byte order of the machine that wrote them.
[VIPS image]
extension = .v
mime = image/x-vips ; no registry names it; the x- form of its name
0:4 = B6 A6 F2 08 | 08 F2 A6 B6

[CALS raster image]
extension = .cal
mime = image/x-cals ; no registry names it; the x- form of its name
0:9 = "srcdocid:"

; Kodak Photo CD image packs: the image pack information block at 2048.
[Kodak Photo CD image]
extension = .pcd
mime = image/x-photo-cd
2048:7 = "PCD_IPI"

; ICC colour profiles: the signature "acsp" sits at 36, after the header's size, type,
; version and class fields.
[ICC colour profile]
extension = .icc
mime = application/vnd.iccprofile
36:4 = "acsp"

; GIMP brushes and patterns carry their magic after a header of five 32-bit fields.
[GIMP brush]
extension = .gbr
mime = image/x-gimp-gbr
20:4 = "GIMP"

[GIMP pattern]
extension = .pat
mime = image/x-gimp-pat
20:4 = "GPAT"

[GIMP palette]
extension = .gpl
mime = text/x-gimp-gpl ; file's name; no registry has one
0:13 = "GIMP Palette" 0A

[Adobe swatch exchange]
extension = .ase
mime = application/x-adobe-ase ; no registry names it; the x- form of its name
0:8 = "ASEF" 00 01 00 00

; Apple icon images: the magic and the file length in big-endian order (below 16 MiB).
[Apple icon image]
extension = .icns
mime = image/x-icns
0:4 = "icns"
4:1 = 00
#optional

; GEM raster images: version 1, a header of 8 words (or 9 and more for the XIMG extension),
; 1 to 8 planes and a pattern length of 1 or 2.
[GEM bitmap image]
extension = .img
mime = image/x-gem ; file's name; no registry has one
0:4 = 00 01 00 08 | 00 01 00 09 | 00 01 00 0B | 00 01 00 19 | 00 01 00 3B
4:2 = 00 01 | 00 02 | 00 04 | 00 08
6:2 = 00 01 | 00 02
#optional

; Images for Palm handhelds in a Palm database: type "vIMG", creator "View".
[Palm ImageViewer image]
extension = .pdb
mime = application/vnd.palm
60:8 = "vIMGView"

[ImageMagick pixel text]
extension = .txt
mime = text/plain
0:32 = "# ImageMagick pixel enumeration:"

; PGX, the raw format of the JPEG 2000 conformance tests: byte order ML or LM.
[PGX image]
extension = .pgx
mime = image/x-pgx ; no registry names it; the x- form of its name
0:6 = "PG ML " | "PG LM "

; DigiFAX group 3 fax pages: a zero byte and the maker's name.
[DigiFAX fax image]
extension = .dfx
mime = image/x-digifax ; no registry names it; the x- form of its name
0:17 = 00 "PC Research, Inc"

[Interleaf image]
extension = .leaf
mime = image/x-interleaf ; no registry names it; the x- form of its name
0:4 = 89 "OPS"

; Plan 9 and Inferno images in the compressed form announce it on their first line.
[Plan 9 compressed image]
extension = .bit
mime = image/x-plan9 ; no registry names it; the x- form of its name
0:11 = "compressed" 0A

; Sixel graphics for terminals: a device control string (7-bit ESC P or 8-bit DCS) with the
; usual parameters, then the sixel introducer "q".
[Sixel image]
extension = .six
mime = image/x-sixel ; no registry names it; the x- form of its name
0:8 = 1B "P0;0;0q" | 1B "P0;1;0q" | 1B "P0;0;8q" | 1B "P0;1;8q" | 1B "P9;0;0q" | 1B "P9;1;0q"

[Sixel image]
extension = .six
mime = image/x-sixel ; no registry names it; the x- form of its name
0:7 = 90 "0;0;0q" | 90 "0;1;0q" | 90 "0;0;8q" | 90 "0;1;8q"

[Andrew toolkit raster]
extension = .atk
mime = application/andrew-inset
0:18 = "\begindata{raster,"

[Lisp Machine bitmap]
extension = .lispm
mime = image/x-lispm ; no registry names it; the x- form of its name
0:21 = "This is a BitMap file"

; TGA 2.0 files end with a footer that names the format.
[TGA image]
extension = .tga
mime = image/x-tga
0:1 = 00 | 01 | 02 | 03 | 04 | 05 | 06 | 07 | 08 | 09 | 0A | 0B | 0C | 0D | 0E | 0F | 10 | 11 | 12 | 13 | 14 | 15 | 16 | 17 | 18 | 19 | 1A | 1B | 1C | 1D | 1E | 1F | 20
-18:18 = "TRUEVISION-XFILE." 00
#optional
; The header gives the sides at 12 and 14, the pixel depth at 16 and the image type at 2.
detail width = u16le@12 in 1..65535
detail height = u16le@14 in 1..65535
detail bit_depth = u8@16 {8: 8, 15: 15, 16: 16, 24: 24, 32: 32}
detail colour = u8@2 {1: palette, 2: rgb, 3: grey, 9: palette, 10: rgb, 11: grey}

; Icons and cursors start with mostly zero bytes, so they are tried last, and only when the
; image count is 1 to 32 and the first directory entry has a zero reserved byte and 0 or 1
; colour planes: a file of zero bytes must not pass for an icon.
#last_start
[Windows icon]
extension = .ico
mime = image/vnd.microsoft.icon
0:4 = 00 00 01 00
4:2 = 01 00 | 02 00 | 03 00 | 04 00 | 05 00 | 06 00 | 07 00 | 08 00 | 09 00 | 0A 00 | 0B 00 | 0C 00 | 0D 00 | 0E 00 | 0F 00 | 10 00 | 11 00 | 12 00 | 13 00 | 14 00 | 15 00 | 16 00 | 17 00 | 18 00 | 19 00 | 1A 00 | 1B 00 | 1C 00 | 1D 00 | 1E 00 | 1F 00 | 20 00
9:3 = 00 00 00 | 00 01 00
#optional
detail = ico

[Windows cursor]
extension = .cur
mime = image/x-win-bitmap
0:4 = 00 00 02 00
4:2 = 01 00 | 02 00 | 03 00 | 04 00 | 05 00 | 06 00 | 07 00 | 08 00 | 09 00 | 0A 00 | 0B 00 | 0C 00 | 0D 00 | 0E 00 | 0F 00 | 10 00 | 11 00 | 12 00 | 13 00 | 14 00 | 15 00 | 16 00 | 17 00 | 18 00 | 19 00 | 1A 00 | 1B 00 | 1C 00 | 1D 00 | 1E 00 | 1F 00 | 20 00
9:1 = 00
#optional
detail = ico

; TGA 1 has no magic: an image type without a colour map (true colour or grey, raw or RLE)
; needs zeroed colour map fields and a usual pixel depth; one with a colour map
; needs a usual colour map entry size. Weak, so tried last.
[TGA image]
extension = .tga
mime = image/x-tga
1:7 = 00 02 00 00 00 00 00 | 00 03 00 00 00 00 00 | 00 0A 00 00 00 00 00 | 00 0B 00 00 00 00 00
16:1 = 08 | 0F | 10 | 18 | 20
#optional
; The header gives the sides at 12 and 14, the pixel depth at 16 and the image type at 2.
detail width = u16le@12 in 1..65535
detail height = u16le@14 in 1..65535
detail bit_depth = u8@16 {8: 8, 15: 15, 16: 16, 24: 24, 32: 32}
detail colour = u8@2 {1: palette, 2: rgb, 3: grey, 9: palette, 10: rgb, 11: grey}

[TGA image]
extension = .tga
mime = image/x-tga
1:2 = 01 01 | 01 09
7:1 = 0F | 10 | 18 | 20
16:1 = 08 | 10
#optional
; The header gives the sides at 12 and 14, the pixel depth at 16 and the image type at 2.
detail width = u16le@12 in 1..65535
detail height = u16le@14 in 1..65535
detail bit_depth = u8@16 {8: 8, 15: 15, 16: 16, 24: 24, 32: 32}
detail colour = u8@2 {1: palette, 2: rgb, 3: grey, 9: palette, 10: rgb, 11: grey}

; A bare JPEG XL codestream has only a 16-bit signature; its container form is declared above.
[JPEG XL image]
extension = .jxl
mime = image/jxl
0:2 = FF 0A
#last_end
