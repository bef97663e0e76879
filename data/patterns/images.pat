; Images.
#format_group Images

; PNG: the signature and the IHDR chunk, which must come first (length 13). The IEND chunk
; (empty, with its fixed CRC) ends every complete file; a PNG cut short is reported as doubtful.
[PNG image]
extension = .png
0:16 = 89 "PNG" 0D 0A 1A 0A 00 00 00 0D "IHDR"
#optional
-12:12 = 00 00 00 00 "IEND" AE 42 60 82

; JPEG: start of image and the first marker. The end-of-image marker is not checked, since many
; cameras append data after it.
[JPEG image]
extension = .jpg
0:3 = FF D8 FF

[GIF image]
extension = .gif
0:6 = "GIF87a" | "GIF89a"

; BMP: "BM" alone is too short to trust, so the reserved zero fields and the size of the
; information header that follows the file header (one of the known versions) are checked too.
[BMP image]
extension = .bmp
0:2 = "BM"
6:4 = 00 00 00 00
14:4 = 0C 00 00 00 | 28 00 00 00 | 34 00 00 00 | 38 00 00 00 | 40 00 00 00 | 6C 00 00 00 | 7C 00 00 00
#optional

; TIFF, little-endian ("II") or big-endian ("MM"), with the magic 42 in that byte order.
[TIFF image]
extension = .tif
0:4 = "II" 2A 00 | "MM" 00 2A

; WebP: a RIFF container of form "WEBP" whose first chunk is lossy, lossless or extended.
[WebP image]
extension = .webp
0:4 = "RIFF"
8:8 = "WEBPVP8 " | "WEBPVP8L" | "WEBPVP8X"
#optional

[Photoshop image]
extension = .psd
0:6 = "8BPS" 00 01

; JPEG 2000 (JP2): the signature box.
[JPEG 2000 image]
extension = .jp2
0:12 = 00 00 00 0C "jP  " 0D 0A 87 0A

; HEIF and AVIF are ISO media files told apart by the major brand of their "ftyp" box; they
; must not fall to the generic MP4 definition of media.pat.
[HEIC image]
extension = .heic
4:8 = "ftypheic" | "ftypheix" | "ftypheim" | "ftypheis" | "ftyphevc" | "ftyphevx"

; Still images of the generic HEIF brands, whatever their codec.
[HEIF image]
extension = .heif
4:8 = "ftypmif1" | "ftypmsf1"

[AVIF image]
extension = .avif
4:8 = "ftypavif" | "ftypavis"

; Icons and cursors start with mostly zero bytes, so they are tried last, and only when the
; image count is 1 to 32 and the first directory entry has a zero reserved byte and 0 or 1
; colour planes: a file of zero bytes must not pass for an icon.
#last_start
[Windows icon]
extension = .ico
0:4 = 00 00 01 00
4:2 = 01 00 | 02 00 | 03 00 | 04 00 | 05 00 | 06 00 | 07 00 | 08 00 | 09 00 | 0A 00 | 0B 00 | 0C 00 | 0D 00 | 0E 00 | 0F 00 | 10 00 | 11 00 | 12 00 | 13 00 | 14 00 | 15 00 | 16 00 | 17 00 | 18 00 | 19 00 | 1A 00 | 1B 00 | 1C 00 | 1D 00 | 1E 00 | 1F 00 | 20 00
9:3 = 00 00 00 | 00 01 00
#optional

[Windows cursor]
extension = .cur
0:4 = 00 00 02 00
4:2 = 01 00 | 02 00 | 03 00 | 04 00 | 05 00 | 06 00 | 07 00 | 08 00 | 09 00 | 0A 00 | 0B 00 | 0C 00 | 0D 00 | 0E 00 | 0F 00 | 10 00 | 11 00 | 12 00 | 13 00 | 14 00 | 15 00 | 16 00 | 17 00 | 18 00 | 19 00 | 1A 00 | 1B 00 | 1C 00 | 1D 00 | 1E 00 | 1F 00 | 20 00
9:1 = 00
#optional
#last_end
