; Archives and compressed data.
#format_group Archives

; ZIP: a local file header, or the end record alone for an empty archive, or the marker that
; opens a split archive. The end-of-central-directory record sits 22 bytes before the end when
; the archive has no comment; a ZIP whose end is elsewhere (a comment, appended data, a cut
; download) is still reported, as doubtful. The end-anchored pattern also puts ZIP among the
; formats tried after all start-anchored ones, so the ZIP-based documents of documents.pat
; (OpenDocument, EPUB) win over it wherever they are declared.
[ZIP archive]
extension = .zip
0:4 = "PK" 03 04 | "PK" 05 06 | "PK" 07 08
#optional
-22:4 = "PK" 05 06

; gzip: magic and compression method 8 (deflate), the only one defined.
[gzip compressed data]
extension = .gz
0:3 = 1F 8B 08

; bzip2: "BZh", the block size digit, then the magic of the first block (the digits of pi) or,
; for empty input, that of the end of stream (the digits of the square root of pi).
[bzip2 compressed data]
extension = .bz2
0:4 = "BZh1" | "BZh2" | "BZh3" | "BZh4" | "BZh5" | "BZh6" | "BZh7" | "BZh8" | "BZh9"
4:6 = 31 41 59 26 53 59 | 17 72 45 38 50 90
#optional

; xz: stream header magic; every stream ends with the footer magic "YZ" (stream padding after
; it is legal but rare, and makes the result doubtful).
[xz compressed data]
extension = .xz
0:6 = FD "7zXZ" 00
#optional
-2:2 = "YZ"

; Zstandard frame magic (little-endian 0xFD2FB528).
[Zstandard compressed data]
extension = .zst
0:4 = 28 B5 2F FD

; LZ4 frame format magic (little-endian 0x184D2204).
[LZ4 compressed data]
extension = .lz4
0:4 = 04 22 4D 18

; lzip: magic and version 1.
[lzip compressed data]
extension = .lz
0:5 = "LZIP" 01

; Unix compress: magic, then a flags byte holding the block-mode bit (80) and the largest code
; width, 9 to 16 bits.
[Unix compressed data]
extension = .Z
0:2 = 1F 9D
2:1 = 89 | 8A | 8B | 8C | 8D | 8E | 8F | 90 | 09 | 0A | 0B | 0C | 0D | 0E | 0F | 10
#optional

[7-Zip archive]
extension = .7z
0:6 = "7z" BC AF 27 1C

; RAR 1.5 to 4.x and RAR 5 differ in the byte after "Rar!" 1A 07.
[RAR archive]
extension = .rar
0:7 = "Rar!" 1A 07 00

[RAR 5 archive]
extension = .rar
0:8 = "Rar!" 1A 07 01 00

; tar: the first header block carries "ustar" at 257, followed by NUL and version "00" (POSIX)
; or by two blanks and NUL (GNU). Old V7 archives have no magic and are not recognised.
; Being the farthest pattern from the start, this one sets how much of every file zeph reads
; (512 bytes); the text classification then looks at up to 512 bytes too.
[tar archive]
extension = .tar
257:8 = "ustar" 00 "00" | "ustar  " 00

; Microsoft Cabinet: magic and a reserved zero field.
[Microsoft Cabinet archive]
extension = .cab
0:8 = "MSCF" 00 00 00 00

; A Debian package is an ar archive whose first member is "debian-binary"; it is declared
; before the plain ar archive so that it wins.
[Debian package]
extension = .deb
0:8 = "!<arch>" 0A
8:13 = "debian-binary"
#optional

[ar archive]
extension = .a
0:8 = "!<arch>" 0A

; ISO 9660 images are left out on purpose: their signature lies at 32769, and a pattern that
; far into a file would make zeph read 64 KiB of every file it looks at.

; RPM lead: magic and major version 3 or 4.
[RPM package]
extension = .rpm
0:5 = ED AB EE DB 03 | ED AB EE DB 04
