; System files: compiled catalogues and databases of the operating system, boot and firmware
; images, logs, and the repositories of version-control systems.
#format_group Data

; TZif time-zone files: magic and version (NUL for the first, "2" to "4" later).
[TZif time zone data]
extension = !
mime = application/tzif
0:5 = "TZif" 00 | "TZif2" | "TZif3" | "TZif4"

; GNU gettext message catalogues: magic in the writer's byte order, then the revision, a major
; number in the high 16 bits and a minor one in the low: 0.0, 0.1, or 1.1, which the catalogues of
; GTK and GLib carry.
[gettext message catalogue]
extension = .mo
mime = application/x-gettext-translation
0:8 = DE 12 04 95 00 00 00 00 | DE 12 04 95 01 00 00 00 | 95 04 12 DE 00 00 00 00 | 95 04 12 DE 00 00 00 01 | DE 12 04 95 01 00 01 00 | 95 04 12 DE 00 01 00 01

; The dynamic linker's cache in the format glibc has written since 2.32 (the older format
; begins with "ld.so-1.7.0" and puts this one after it).
[Linux ld.so cache]
extension = .cache
mime = application/x-ldconfig-cache ; no registry names it; the x- form of its name
0:20 = "glibc-ld.so.cache1.1"

; ldconfig's auxiliary cache of the libraries it has seen.
[Linux ld.so auxiliary cache]
extension = !
mime = application/x-ldconfig-cache ; no registry names it; the x- form of its name
0:21 = "glibc-ld.so.auxcache-"

; The compiled magic database of file(1): magic number in the writer's byte order.
[file magic database]
extension = .mgc
mime = application/x-file-magic ; no registry names it; the x- form of its name
0:4 = 1C 04 1E F1 | F1 1E 04 1C

; A systemd journal file. Its usual extension ".journal" is longer than an extension may be.
[systemd journal]
extension = !
mime = application/x-systemd-journal ; no registry names it; the x- form of its name
0:8 = "LPKSHHRH"

; Compiled GSettings schemas ("gschemas.compiled") and other GVariant databases.
[GVariant database]
extension = !
mime = application/x-gvdb ; no registry names it; the x- form of its name
0:8 = "GVariant"

; Flattened device tree: magic, then version 16 or 17 at 20.
[Device tree blob]
extension = .dtb
mime = application/x-dtb ; no registry names it; the x- form of its name
0:4 = D0 0D FE ED
20:4 = 00 00 00 10 | 00 00 00 11
#optional

; An x86 Linux kernel (bzImage): the boot sector's signature and, right after it, the setup
; header's magic "HdrS". Kernels with an EFI stub also begin with "MZ", which the built-in
; analysis only takes for a doubtful Windows executable.
[Linux kernel image (x86)]
extension = !
mime = application/x-linux-kernel ; no registry names it; the x- form of its name
510:2 = 55 AA
514:4 = "HdrS"
#optional

; U-Boot's legacy image header.
; UF2, the format of microcontroller boards that mount as a USB drive: 512-byte blocks, each
; opening with two magic numbers and closing with a third.
[UF2 firmware image]
extension = .uf2
mime = application/x-uf2 ; no registry names it; the x- form of its name
0:8 = "UF2" 0A 57 51 5D 9E
508:4 = 30 6F B1 0A
#optional

; The Finder's settings of a folder (.DS_Store): a buddy-allocated file whose header holds the
; alignment word 1, then "Bud1".
[macOS folder settings]
extension = !
mime = application/x-apple-ds-store ; no registry names it; the x- form of its name
0:8 = 00 00 00 01 "Bud1"

[U-Boot image]
extension = .img
mime = application/x-uboot-image ; no registry names it; the x- form of its name
0:4 = 27 05 19 56

[Android boot image]
extension = .img
mime = application/x-android-bootimg ; no registry names it; the x- form of its name
0:8 = "ANDROID!"

; Android sparse image: magic and format version 1.0.
; The vendor boot image of Android 11 and later.
[Android vendor boot image]
extension = .img
mime = application/x-android-bootimg ; no registry names it; the x- form of its name
0:8 = "VNDRBOOT"

[Android sparse image]
extension = .simg
mime = application/x-android-sparse ; no registry names it; the x- form of its name
0:8 = 3A FF 26 ED 01 00 00 00

; The export format of systemd's journal (journalctl -o export): fields, starting with the
; entry's cursor.
[systemd journal export]
extension = .export
mime = text/plain
0:9 = "__CURSOR="

; Qt's compiled translations (lrelease): a 16-byte magic.
[Qt translation]
extension = .qm
mime = application/x-qt-qm ; no registry names it; the x- form of its name
0:16 = 3C B8 64 18 CA EF 9C 95 CD 21 1C BF 60 A1 BD DD

; File-name databases of locate: plocate's, and findutils' LOCATE02 format.
[plocate database]
extension = .db
mime = application/x-plocate-db ; no registry names it; the x- form of its name
0:8 = 00 "plocate"

[locate database]
extension = .db
mime = application/x-locate-db ; no registry names it; the x- form of its name
0:10 = 00 "LOCATE02" 00

; kmod's index files (modules.dep.bin and its siblings): magic and version 2.1.
[kmod index]
extension = .bin
mime = application/x-kmod-index ; no registry names it; the x- form of its name
0:8 = B0 07 F4 57 00 02 00 01

; The state file where logrotate remembers when it last rotated each log.
[logrotate state]
extension = !
mime = text/plain
0:28 = "logrotate state -- version 2"

; A console keymap compiled by "loadkeys -b".
[Linux binary keymap]
extension = .bmap
mime = application/x-linux-keymap ; no registry names it; the x- form of its name
0:7 = "bkeymap"

; GRUB's environment block, a 1 KiB text file padded with "#".
[GRUB environment block]
extension = !
mime = text/plain
0:24 = "# GRUB Environment Block"

; Git: the index (versions 2 to 4), pack files, pack indexes (version 2) and bundles.
[Git index]
extension = !
mime = application/x-git-index ; no registry names it; the x- form of its name
0:8 = "DIRC" 00 00 00 02 | "DIRC" 00 00 00 03 | "DIRC" 00 00 00 04

; The packed references file Git writes when it packs tags and branches.
[Git packed references]
extension = !
mime = text/plain
0:17 = "# pack-refs with:"

[Git pack]
extension = .pack
mime = application/x-git ; file's name; no registry has one
0:8 = "PACK" 00 00 00 02 | "PACK" 00 00 00 03

[Git pack index]
extension = .idx
mime = application/x-git-index ; no registry names it; the x- form of its name
0:8 = FF "tOc" 00 00 00 02

[Git bundle]
extension = .bundle
mime = application/x-git-bundle ; no registry names it; the x- form of its name
0:16 = "# v2 git bundle" 0A | "# v3 git bundle" 0A

; Git's helper files: the commit graph, the multi-pack index, pack reverse indexes and
; reachability bitmaps, each with its magic and version 1.
[Git commit graph]
extension = !
mime = application/x-git-index ; no registry names it; the x- form of its name
0:5 = "CGPH" 01

[Git multi-pack index]
extension = !
mime = application/x-git-index ; no registry names it; the x- form of its name
0:5 = "MIDX" 01

[Git pack reverse index]
extension = .rev
mime = application/x-git-index ; no registry names it; the x- form of its name
0:8 = "RIDX" 00 00 00 01

[Git pack bitmap]
extension = .bitmap
mime = application/x-git-index ; no registry names it; the x- form of its name
0:6 = "BITM" 00 01

; A Git history as "git fast-export" writes it, starting with the first blob.
[Git fast-import stream]
extension = !
mime = text/plain
0:13 = "blob" 0A "mark :1" 0A

; A changeset exported by "hg export".
[Mercurial changeset patch]
extension = .patch
mime = text/x-patch ; file says text/x-diff, an alias of it
0:20 = "# HG changeset patch"

; RCS history files: the head revision opens the administrative header.
[RCS file]
extension = ,v
mime = text/plain
0:5 = "head" 09

[Mercurial bundle]
extension = .hg
mime = application/x-mercurial-bundle ; no registry names it; the x- form of its name
0:4 = "HG20" | "HG10"

[Subversion dump]
extension = .dump
mime = text/plain
0:28 = "SVN-fs-dump-format-version: "

; The snapshot file of GNU tar's incremental backups: the format line names tar's version.
[GNU tar snapshot]
extension = .snar
mime = application/x-tar-snapshot ; no registry names it; the x- form of its name
0:8 = "GNU tar-"

; Profiles: gprof's call graph data (magic, version 1) and LLVM's raw and indexed profiles
; (whose usual extensions, ".profraw" and ".profdata", are longer than an extension may be).
[gprof profile data]
extension = .out
mime = application/x-gmon ; no registry names it; the x- form of its name
0:8 = "gmon" 01 00 00 00

[LLVM raw profile]
extension = !
mime = application/x-llvm-profile ; no registry names it; the x- form of its name
0:8 = 81 72 66 6F 72 70 6C FF | FF 6C 70 72 6F 66 72 81

[LLVM indexed profile]
extension = !
mime = application/x-llvm-profile ; no registry names it; the x- form of its name
0:8 = FF 6C 70 72 6F 66 69 81 | 81 69 66 6F 72 70 6C FF

; Build systems' own files: CMake's cache, and ninja's log and dependency database.
[CMake cache]
extension = .txt
mime = text/plain
0:30 = "# This is the CMakeCache file."

[ninja build log]
extension = !
mime = text/plain
0:13 = "# ninja log v"

[ninja dependency log]
extension = !
mime = application/x-ninja-deps ; no registry names it; the x- form of its name
0:12 = "# ninjadeps" 0A

; Reports and indexes of developer tools: callgrind profiles, gcov's annotated sources,
; gprof's report, ctags tag files and cscope's cross-reference.
[callgrind profile]
extension = .out
mime = text/plain
0:18 = "# callgrind format"

; cachegrind's profile opens with the simulated first-level instruction cache.
[cachegrind profile]
extension = .out
mime = text/plain
0:15 = "desc: I1 cache:"

[gcov coverage report]
extension = .gcov
mime = text/plain
0:23 = "        -:    0:Source:"

[gprof report]
extension = .txt
mime = text/plain
0:13 = "Flat profile:"

[ctags tag file]
extension = !
mime = text/plain
0:17 = "!_TAG_FILE_FORMAT"

[cscope cross-reference]
extension = .out
mime = text/plain
0:10 = "cscope 15 "

; GObject introspection typelibs (".typelib" is longer than an extension may be).
[GObject typelib]
extension = !
mime = application/x-gobject-typelib ; no registry names it; the x- form of its name
0:16 = "GOBJ" 0A "METADATA" 0D 0A 1A

; The GNU build system's generated files: automake's Makefile.in, aclocal's macros, configure's
; cache and log.
[automake Makefile.in]
extension = .in
mime = text/x-makefile
0:36 = "# Makefile.in generated by automake "

[aclocal macros]
extension = .m4
mime = application/x-m4
0:37 = "# generated automatically by aclocal "

[autoconf cache]
extension = .cache
mime = text/x-shellscript ; file's name for shell text; no registry has one
0:41 = "# This file is a shell script that caches"

[autoconf log]
extension = .log
mime = text/x-log
0:40 = "This file contains any messages produced"

; Python's package metadata (PKG-INFO, METADATA).
[Python package metadata]
extension = !
mime = text/plain
0:18 = "Metadata-Version: "

; The crash dump an Erlang runtime leaves behind.
[Erlang crash dump]
extension = .dump
mime = text/plain
0:16 = "=erl_crash_dump:"

; Compiled terminfo entries: the legacy magic or that of entries with 32-bit numbers. Two bytes
; only, so they are tried last.
#last_start
[Compiled terminfo entry]
extension = !
mime = application/x-terminfo ; file's name; no registry has one
0:2 = 1A 01 | 1E 02
#last_end
