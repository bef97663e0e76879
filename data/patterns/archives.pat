; Archives and compressed data.
#format_group Archives

; ZIP: a local file header, or the end record alone for an empty archive, or the marker that
; opens a split archive. The end-of-central-directory record sits 22 bytes before the end when
; the archive has no comment; a ZIP whose end is elsewhere (a comment, appended data, a cut
; download) is still reported, as doubtful. The end-anchored pattern also puts ZIP among the
; formats tried after all start-anchored ones, so the ZIP-based documents of documents.pat
; (OpenDocument, EPUB, Office Open XML) win over it wherever they are declared.
[ZIP archive]
extension = .zip
mime = application/zip
0:4 = "PK" 03 04 | "PK" 05 06 | "PK" 07 08
#optional
-22:4 = "PK" 05 06
detail = zip

; gzip streams with an extra field that makes them seekable: BGZF blocks (bgzip, the
; genomics tools) carry the subfield "BC", dictzip's random-access table the subfield "RA".
; Declared before gzip so that they win.
[BGZF compressed data]
extension = .gz
mime = application/gzip ; file says application/x-gzip, an alias of it
0:4 = 1F 8B 08 04
12:4 = "BC" 02 00
#optional

[dictzip compressed data]
extension = .dz
mime = application/gzip
0:3 = 1F 8B 08
12:2 = "RA"
#optional

; gzip: magic and compression method 8 (deflate), the only one defined.
[gzip compressed data]
extension = .gz
mime = application/gzip
0:3 = 1F 8B 08
; The reader gives the modification time, kept in seconds since 1970, as a date and time.
detail = gzip

; bzip2: "BZh", the block size digit, then the magic of the first block (the digits of pi) or,
; for empty input, that of the end of stream (the digits of the square root of pi).
[bzip2 compressed data]
extension = .bz2
mime = application/x-bzip ; file says application/x-bzip2, an alias of it
0:4 = "BZh1" | "BZh2" | "BZh3" | "BZh4" | "BZh5" | "BZh6" | "BZh7" | "BZh8" | "BZh9"
4:6 = 31 41 59 26 53 59 | 17 72 45 38 50 90
#optional

; xz: stream header magic; every stream ends with the footer magic "YZ" (stream padding after
; it is legal but rare, and makes the result doubtful).
[xz compressed data]
extension = .xz
mime = application/x-xz
0:6 = FD "7zXZ" 00
#optional
-2:2 = "YZ"

; Zstandard frame magic (little-endian 0xFD2FB528).
[Zstandard compressed data]
extension = .zst
mime = application/zstd
0:4 = 28 B5 2F FD

; Frames of the Zstandard releases before 1.0 (v0.1 to v0.7), each with a magic number of its
; own; zstd still reads the later ones.
; pzstd starts its output with a skippable frame holding the size of the frame after it.
[Zstandard compressed data]
extension = .zst
mime = application/zstd
0:8 = 50 2A 4D 18 04 00 00 00

[Zstandard v0.x compressed data]
extension = .zst
mime = application/zstd
0:4 = 1E B5 2F FD | 22 B5 2F FD | 23 B5 2F FD | 24 B5 2F FD | 25 B5 2F FD | 26 B5 2F FD | 27 B5 2F FD

; LZ4 frame format magic (little-endian 0x184D2204).
[LZ4 compressed data]
extension = .lz4
mime = application/x-lz4
0:4 = 04 22 4D 18

; The frame of the first LZ4 releases, still written by "lz4 -l" (little-endian 0x184C2102).
[LZ4 legacy compressed data]
extension = .lz4
mime = application/x-lz4
0:4 = 02 21 4C 18

; lzop: a nine-byte magic built like PNG's, to catch transfers that mangle line ends.
[lzop compressed data]
extension = .lzo
mime = application/x-lzop
0:9 = 89 "LZO" 00 0D 0A 1A 0A

; The .lzma format of LZMA Utils has no magic: the properties byte (5D for the usual lc=3,
; lp=0, pb=2) and the dictionary size of one of the presets, a power of two from 256 KiB to
; 64 MiB, stand in for one.
[LZMA compressed data]
extension = .lzma
mime = application/x-lzma
0:5 = 5D 00 00 04 00 | 5D 00 00 10 00 | 5D 00 00 20 00 | 5D 00 00 40 00 | 5D 00 00 80 00 | 5D 00 00 00 01 | 5D 00 00 00 02 | 5D 00 00 00 04

; lrzip: magic, major version 0.
[lrzip compressed data]
extension = .lrz
mime = application/x-lrzip
0:5 = "LRZI" 00

; rzip: magic and major version 2.
[rzip compressed data]
extension = .rz
mime = application/x-rzip ; no registry names it; the x- form of its tool's name
0:5 = "RZIP" 02

[bzip3 compressed data]
extension = .bz3
mime = application/x-bzip3 ; no registry names it; the x- form of its tool's name
0:5 = "BZ3v1"

; The dictionaries zstd trains, which its frames can name.
[Zstandard dictionary]
extension = .dict
mime = application/x-std-dictionary ; file's name; no registry has one
0:4 = 37 A4 30 EC

; Files squeezed by Microsoft's COMPRESS.EXE (the "_"-suffixed files of old installers).
[MS-DOS COMPRESS data]
extension = !
mime = application/x-ms-compress-szdd ; file's name; no registry has one
0:8 = "SZDD" 88 F0 27 33

; uuencode's output: the begin line with one of the usual file modes, traditional or base64.
[uuencoded data]
extension = .uu
mime = text/x-uuencode
0:10 = "begin 644 " | "begin 755 " | "begin 600 " | "begin 664 " | "begin 666 " | "begin 700 " | "begin 775 " | "begin 444 "

[uuencoded data (base64)]
extension = .uu
mime = text/x-uuencode
0:17 = "begin-base64 644 " | "begin-base64 755 " | "begin-base64 600 " | "begin-base64 664 " | "begin-base64 666 " | "begin-base64 700 " | "begin-base64 775 " | "begin-base64 444 "

; lzip: magic and version 1.
[lzip compressed data]
extension = .lz
mime = application/x-lzip
0:5 = "LZIP" 01

; Unix compress: magic, then a flags byte holding the block-mode bit (80) and the largest code
; width, 9 to 16 bits.
[Unix compressed data]
extension = .Z
mime = application/x-compress
0:2 = 1F 9D
2:1 = 89 | 8A | 8B | 8C | 8D | 8E | 8F | 90 | 09 | 0A | 0B | 0C | 0D | 0E | 0F | 10
#optional

[7-Zip archive]
extension = .7z
mime = application/x-7z-compressed
0:6 = "7z" BC AF 27 1C

; xar (the container of macOS installer packages): magic, header size 28, version 1.
[xar archive]
extension = .xar
mime = application/x-xar
0:8 = "xar!" 00 1C 00 01

; ARJ: the header magic, the size of the fixed header part (30 in old versions, 34 since 2.x)
; and file type 2, which marks the archive's main header.
[ARJ archive]
extension = .arj
mime = application/x-arj
0:2 = 60 EA
4:1 = 1E | 22
10:1 = 02
#optional

; zpaq journaling archives open with a 13-byte locator tag and the "zPQ" of their first block.
[ZPAQ archive]
extension = .zpaq
mime = application/x-zpaq ; no registry names it; the x- form of its tool's name
0:16 = "7kSt" A0 31 83 D3 8C B2 28 B0 D3 "zPQ"

[KGB archive]
extension = .kgb
mime = application/x-kgb ; no registry names it; the x- form of its tool's name
0:10 = "KGB_arch -"

; LHA: the compression method at 2 ("-lh0-" stored to "-lh7-", "-lhd-" a folder, the LArc
; methods "-lzs-", "-lz4-", "-lz5-") and the header level, 0 to 3, at 20.
[LHA archive]
extension = .lzh
mime = application/x-lha ; file says application/x-lzh-compressed, an alias of it
2:5 = "-lh0-" | "-lh1-" | "-lh2-" | "-lh3-" | "-lh4-" | "-lh5-" | "-lh6-" | "-lh7-" | "-lhd-" | "-lzs-" | "-lz4-" | "-lz5-"
20:1 = 00 | 01 | 02 | 03
#optional

; Windows imaging: magic and the header size 208.
[Windows imaging (WIM) archive]
extension = .wim
mime = application/x-ms-wim
0:12 = "MSWIM" 00 00 00 D0 00 00 00

; A shell archive of GNU sharutils: a plain shell script that recreates the files it holds.
[shell archive]
extension = .shar
mime = application/x-shar
0:35 = "#!/bin/sh" 0A "# This is a shell archive"

; cpio in its portable forms: octal digits (odc, the POSIX form), hexadecimal digits (newc,
; also the form of Linux initramfs images), and newc with checksums.
[cpio archive (portable ASCII)]
extension = .cpio
mime = application/x-cpio
0:6 = "070707"

[cpio archive (new ASCII)]
extension = .cpio
mime = application/x-cpio
0:6 = "070701"

[cpio archive (new ASCII, CRC)]
extension = .cpio
mime = application/x-cpio
0:6 = "070702"

; RAR 1.5 to 4.x and RAR 5 differ in the byte after "Rar!" 1A 07.
[RAR archive]
extension = .rar
mime = application/vnd.rar
0:7 = "Rar!" 1A 07 00

[RAR 5 archive]
extension = .rar
mime = application/vnd.rar
0:8 = "Rar!" 1A 07 01 00

; A Ruby gem is a POSIX tar archive whose first member is its gzipped metadata; it is declared
; before tar so that it wins.
[Ruby gem]
extension = .gem
mime = application/x-tar
0:12 = "metadata.gz" 00
257:6 = "ustar" 00
#optional

; tar: the first header block carries "ustar" at 257, followed by NUL and version "00" (POSIX)
; or by two blanks and NUL (GNU). Old V7 archives have no magic and are not recognised.
; Being the farthest pattern from the start, this one sets how much of every file zeph reads
; (512 bytes); the text classification then looks at up to 512 bytes too.
[tar archive]
extension = .tar
mime = application/x-tar
257:8 = "ustar" 00 "00" | "ustar  " 00

; Tar as Unix V7 wrote it has no magic: its headers carry a NUL-padded file mode in octal, most
; often one of these common ones (zero-padded by GNU tar, blank-ended by older tars, and
; right-aligned in blanks by the tar of Unix V7 itself), and zeros where a POSIX header keeps
; "ustar".
[V7 tar archive]
extension = .tar
mime = application/x-tar
100:8 = "0000644" 00 | "0000755" 00 | "0000664" 00 | "0000775" 00 | "0000600" 00 | "0000700" 00 | "0000444" 00 | "0000555" 00 | "0000666" 00 | "0000777" 00 | "000644 " 00 | "000755 " 00 | "000664 " 00 | "000775 " 00 | "000600 " 00 | "000444 " 00 | "   644 " 00 | "   755 " 00 | "   664 " 00 | "   775 " 00 | "   600 " 00 | "   700 " 00 | "   444 " 00 | "   555 " 00 | "   666 " 00 | "   777 " 00
257:8 = -
#optional

; AppleSingle: a file's data and Macintosh metadata in one, as written by cc65 for the
; Apple II (magic 00051600, version 1 or 2).
[AppleSingle file]
extension = .as
mime = application/applefile
0:8 = 00 05 16 00 00 01 00 00 | 00 05 16 00 00 02 00 00

; libarchive's text formats: an mtree manifest, and a web archive (WARC) record.
[mtree manifest]
extension = .mtree
mime = text/plain
0:7 = "#mtree" 0A

[WARC web archive]
extension = .warc
mime = application/warc ; registered with IANA after the media-types list was made
0:8 = "WARC/1.0" | "WARC/1.1"

; Transfer and repair files. BitTorrent metainfo is a bencoded dictionary whose first key is
; the tracker's address or, without one, the creating program (".torrent" is longer than an
; extension may be).
[BitTorrent file]
extension = !
mime = application/x-bittorrent
0:11 = "d8:announce"

[BitTorrent file]
extension = !
mime = application/x-bittorrent
0:14 = "d10:created by"

[PAR2 recovery file]
extension = .par2
mime = application/x-par2
0:8 = "PAR2" 00 "PKT"

[zchunk file]
extension = .zck
mime = application/x-zchunk ; no registry names it; the x- form of its tool's name
0:5 = 00 "ZCK1"

[zsync control file]
extension = .zsync
mime = text/plain
0:7 = "zsync: "

; Binary patches: VCDIFF (xdelta3), bsdiff, and librsync's signatures (MD4 or BLAKE2, with or
; without the RabinKarp rolling sum) and deltas.
[VCDIFF delta]
extension = .vcdiff
mime = application/vcdiff ; no registry names it; the name its defining document gives
0:4 = D6 C3 C4 00

[bsdiff patch]
extension = .bsdiff
mime = application/x-bsdiff
0:8 = "BSDIFF40"

[rdiff signature]
extension = .sig
mime = application/x-rdiff-signature ; no registry names it; the x- form of its tool's name
0:4 = "rs" 01 36 | "rs" 01 37 | "rs" 01 46 | "rs" 01 47

[rdiff delta]
extension = .delta
mime = application/x-rdiff-delta ; no registry names it; the x- form of its tool's name
0:4 = "rs" 02 36

; dar (Disk ARchive): the magic number of its slice header.
[dar archive]
extension = .dar
mime = application/x-dar
0:4 = 00 00 00 7B

; Microsoft Cabinet: magic and a reserved zero field.
[Microsoft Cabinet archive]
extension = .cab
mime = application/vnd.ms-cab-compressed
0:8 = "MSCF" 00 00 00 00

; A Debian package is an ar archive whose first member is "debian-binary"; it is declared
; before the plain ar archive so that it wins.
[Debian package]
extension = .deb
mime = application/vnd.debian.binary-package
0:8 = "!<arch>" 0A
8:13 = "debian-binary"
#optional

[ar archive]
extension = .a
mime = application/x-archive
0:8 = "!<arch>" 0A

; A thin archive lists its members' paths instead of holding them.
[ar thin archive]
extension = .a
mime = application/x-archive
0:8 = "!<thin>" 0A

; The control file of a Debian source package in format 3.0 ("3.0 (quilt)", "(native)",
; "(git)"), unsigned (a signed one is an OpenPGP clear-signed message). Format 1.0 is left out:
; build-information files open with the same line.
[Debian source control file]
extension = .dsc
mime = text/plain
0:13 = "Format: 3.0 ("

; ISO 9660 images are left out on purpose: their signature lies at 32769, and a pattern that
; far into a file would make zeph read 64 KiB of every file it looks at.

; A source RPM: its lead's package type is 1. Declared before binary packages so that it wins.
[RPM source package]
extension = .rpm
mime = application/x-source-rpm
0:8 = ED AB EE DB 03 00 00 01 | ED AB EE DB 04 00 00 01

; ACE archives: the archive header's CRC and size, its type 0 and flags, then "**ACE**".
[ACE archive]
extension = .ace
mime = application/x-ace
7:7 = "**ACE**"
4:1 = 00
#optional

; Snappy's framing format: every stream opens with the stream identifier chunk (type FF,
; length 6, "sNaPpY").
[Snappy framed data]
extension = .sz
mime = application/x-snappy-framed ; file's name; no registry has one
0:10 = FF 06 00 00 "sNaPpY"

; Pack200, Java archives packed for transfer: the magic, then the minor version 7 and a major
; version of 150 to 171, each coded in one or two bytes of a variable-length form.
[Pack200 archive]
extension = .pack
mime = application/x-java-pack200
0:5 = CA FE D0 0D 07

; RPM lead: magic and major version 3 or 4.
[RPM package]
extension = .rpm
mime = application/x-rpm
0:5 = ED AB EE DB 03 | ED AB EE DB 04

; Two-byte signatures, tried last. Binary cpio headers begin with the octal word 070707 in
; the byte order of the machine that wrote them.
#last_start
[cpio archive (binary)]
extension = .cpio
mime = application/x-cpio
0:2 = C7 71 | 71 C7

; ARC (SEA's archiver of the 1980s): each entry's header is the marker 1A and a compression
; method: 1 for the stored entries of the first versions, whose header lacks the original size,
; 2 stored, 3 to 9 packed, squeezed, crunched or squashed. A file name of up to 12 bytes ending in
; NUL follows, then the compressed size, and after the entry's data the next header or the end
; marker 1A 00. Two bytes say little (1A 01 is also the magic of compiled terminfo entries, whose
; names lie where an ARC header keeps its size), so the program reads the first entry's name and
; size and finds the next header behind its data.
[ARC archive]
extension = .arc
mime = application/x-arc
check = arc
0:2 = 1A 01 | 1A 02 | 1A 03 | 1A 04 | 1A 05 | 1A 06 | 1A 07 | 1A 08 | 1A 09

; A bare zlib stream: compression method 8 with a 32 KiB window, no preset dictionary, and the
; check bits that make the first two bytes a multiple of 31. Two bytes say little, so the
; program also inflates the stream's start, which must hold no error.
[zlib compressed data]
extension = .zz
mime = application/zlib
check = zlib
0:2 = 78 01 | 78 5E | 78 9C | 78 DA
#last_end
