; Byte code and data files.

; Byte code for virtual machines joins the built-in group of executables.
#format_group Executables

; Java class files and Mach-O universal binaries share the magic CAFEBABE. A class file goes on
; with its minor version (0, 3 for Java 1.1, 65535 for preview features) and its major version
; (45 for Java 1.0 to 70 for Java 26); a universal binary with its architecture count, which is
; far below 45.
[Java class file]
extension = .class
mime = application/x-java
0:4 = CA FE BA BE
4:2 = 00 00 | 00 03 | FF FF
6:2 = 00 2D | 00 2E | 00 2F | 00 30 | 00 31 | 00 32 | 00 33 | 00 34 | 00 35 | 00 36 | 00 37 | 00 38 | 00 39 | 00 3A | 00 3B | 00 3C | 00 3D | 00 3E | 00 3F | 00 40 | 00 41 | 00 42 | 00 43 | 00 44 | 00 45 | 00 46
#optional

[Mach-O universal binary]
extension = !
mime = application/x-mach-binary ; file's name; no registry has one
0:4 = CA FE BA BE
4:4 = 00 00 00 01 | 00 00 00 02 | 00 00 00 03 | 00 00 00 04 | 00 00 00 05 | 00 00 00 06 | 00 00 00 07 | 00 00 00 08 | 00 00 00 09 | 00 00 00 0A | 00 00 00 0B | 00 00 00 0C | 00 00 00 0D | 00 00 00 0E | 00 00 00 0F | 00 00 00 10
#optional

; Mach-O executables and libraries have no usual extension. 32 and 64 bit, either byte order.
[Mach-O binary]
extension = !
mime = application/x-mach-binary ; file's name; no registry has one
0:4 = FE ED FA CE | CE FA ED FE | FE ED FA CF | CF FA ED FE

; Python byte code: each release writes its own 16-bit magic number followed by CR LF. These
; are the numbers of the final releases 2.7 and 3.5 (two of them) to 3.13.
[Python byte code]
extension = .pyc
mime = application/x-python-bytecode
0:4 = 03 F3 0D 0A | 16 0D 0D 0A | 17 0D 0D 0A | 33 0D 0D 0A | 42 0D 0D 0A | 55 0D 0D 0A | 61 0D 0D 0A | 6F 0D 0D 0A | A7 0D 0D 0A | CB 0D 0D 0A | F3 0D 0D 0A

; WebAssembly binary module, version 1.
[WebAssembly module]
extension = .wasm
mime = application/wasm
0:8 = 00 "asm" 01 00 00 00

[Dalvik executable]
extension = .dex
mime = application/vnd.android.dex ; no registry names it; the name Android's own tools give
0:4 = "dex" 0A
4:4 = "035" 00 | "037" 00 | "038" 00 | "039" 00 | "040" 00 | "041" 00
#optional

; Databases, captures and other data.
#format_group Data

[SQLite database]
extension = .sqlite
mime = application/vnd.sqlite3
0:16 = "SQLite format 3" 00
; The page size (1 stands for 65536) and the version of the library that last wrote the file.
detail page_size = u16be@16 {1: 65536, 512: *, 1024: *, 2048: *, 4096: *, 8192: *, 16384: *, 32768: *}
detail version = u32be@96 in 3000000..3999999

; pcap: the magic (microsecond or nanosecond time stamps) and version 2.4, in the byte order of
; the machine that wrote it.
[pcap network capture]
extension = .pcap
mime = application/vnd.tcpdump.pcap
0:8 = D4 C3 B2 A1 02 00 04 00 | A1 B2 C3 D4 00 02 00 04 | 4D 3C B2 A1 02 00 04 00 | A1 B2 3C 4D 00 02 00 04

; pcapng: a section header block, whose byte-order magic follows the block length.
[pcapng network capture]
extension = .pcapng
mime = application/x-pcapng ; no registry names it; the x- form of its name
0:4 = 0A 0D 0D 0A
8:4 = 4D 3C 2B 1A | 1A 2B 3C 4D
#optional

; Windows shell link: header size 76 and the link class identifier.
[Windows shortcut]
extension = .lnk
mime = application/x-ms-shortcut ; no registry names it; the name newer shared-mime-info gives
0:20 = 4C 00 00 00 01 14 02 00 00 00 00 00 C0 00 00 00 00 00 00 46
