; System files: compiled catalogues and databases of the operating system, boot and firmware
; images, logs, and the repositories of version-control systems.
#format_group Data

; TZif time-zone files: magic and version (NUL for the first, "2" to "4" later).
[TZif time zone data]
extension = !
0:5 = "TZif" 00 | "TZif2" | "TZif3" | "TZif4"

; GNU gettext message catalogues: magic in the writer's byte order, then revision 0 or 1.
[gettext message catalogue]
extension = .mo
0:8 = DE 12 04 95 00 00 00 00 | DE 12 04 95 01 00 00 00 | 95 04 12 DE 00 00 00 00 | 95 04 12 DE 00 00 00 01

; The dynamic linker's cache in the format glibc has written since 2.32 (the older format
; begins with "ld.so-1.7.0" and puts this one after it).
[Linux ld.so cache]
extension = .cache
0:20 = "glibc-ld.so.cache1.1"

; The compiled magic database of file(1): magic number in the writer's byte order.
[file magic database]
extension = .mgc
0:4 = 1C 04 1E F1 | F1 1E 04 1C

; A systemd journal file. Its usual extension ".journal" is longer than an extension may be.
[systemd journal]
extension = !
0:8 = "LPKSHHRH"

; Compiled GSettings schemas ("gschemas.compiled") and other GVariant databases.
[GVariant database]
extension = !
0:8 = "GVariant"

; Flattened device tree: magic, then version 16 or 17 at 20.
[Device tree blob]
extension = .dtb
0:4 = D0 0D FE ED
20:4 = 00 00 00 10 | 00 00 00 11
#optional

; U-Boot's legacy image header.
[U-Boot image]
extension = .img
0:4 = 27 05 19 56

[Android boot image]
extension = .img
0:8 = "ANDROID!"

; Android sparse image: magic and format version 1.0.
[Android sparse image]
extension = .simg
0:8 = 3A FF 26 ED 01 00 00 00

; Git: the index (versions 2 to 4), pack files, pack indexes (version 2) and bundles.
[Git index]
extension = !
0:8 = "DIRC" 00 00 00 02 | "DIRC" 00 00 00 03 | "DIRC" 00 00 00 04

[Git pack]
extension = .pack
0:8 = "PACK" 00 00 00 02 | "PACK" 00 00 00 03

[Git pack index]
extension = .idx
0:8 = FF "tOc" 00 00 00 02

[Git bundle]
extension = .bundle
0:16 = "# v2 git bundle" 0A | "# v3 git bundle" 0A

[Mercurial bundle]
extension = .hg
0:4 = "HG20" | "HG10"

[Subversion dump]
extension = .dump
0:28 = "SVN-fs-dump-format-version: "

; Compiled terminfo entries: the legacy magic or that of entries with 32-bit numbers. Two bytes
; only, so they are tried last.
#last_start
[Compiled terminfo entry]
extension = !
0:2 = 1A 01 | 1E 02
#last_end
