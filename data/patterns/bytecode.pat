; Byte code and object files beyond the built-in executable analysis.
#format_group Executables

; Lua byte code: the escape byte, "Lua" and the version as a hexadecimal pair (5.0 to 5.4).
[Lua byte code]
extension = .luac
mime = application/x-lua-bytecode ; no registry names it; the x- form of its name
0:5 = 1B "LuaP" | 1B "LuaQ" | 1B "LuaR" | 1B "LuaS" | 1B "LuaT"

; LuaJIT byte code: escape byte, "LJ" and format version 1 or 2.
[LuaJIT byte code]
extension = .ljbc
mime = application/x-luajit-bytecode ; no registry names it; the x- form of its name
0:4 = 1B "LJ" 01 | 1B "LJ" 02

; WebAssembly's text format, as wasm2wat writes it.
[WebAssembly text]
extension = .wat
mime = text/plain
0:8 = "(module" 0A | "(module "

; Erlang BEAM: an IFF-like "FOR1" container of form type "BEAM".
[Erlang BEAM byte code]
extension = .beam
mime = application/x-erlang-beam ; no registry names it; the x- form of its name
0:4 = "FOR1"
8:4 = "BEAM"
#optional

; LLVM's textual IR as clang writes it.
[LLVM IR]
extension = .ll
mime = text/plain
0:14 = "; ModuleID = '"

; Ruby's compiled instruction sequences (YARV).
[Ruby YARV byte code]
extension = .yarb
mime = application/x-ruby-yarv ; no registry names it; the x- form of its name
0:4 = "YARB"

; The JVM's class-data sharing archives, static or dynamic.
[Java CDS archive]
extension = .jsa
mime = application/x-java-cds ; no registry names it; the x- form of its name
0:4 = A2 AB 0B F0 | A8 AB 0B F0

; LLVM bitcode, raw or in the wrapper Apple's tools write.
[LLVM bitcode]
extension = .bc
mime = application/x-llvm-bitcode ; no registry names it; the x- form of its name
0:4 = "BC" C0 DE | DE C0 17 0B

; Android's compiled resources: binary XML (chunk type 3) and resource tables (chunk type 2),
; each opening with its header size and followed by a string pool chunk.
[Android binary XML]
extension = .xml
mime = application/x-android-binary-xml ; no registry names it; the x- form of its name
0:4 = 03 00 08 00
8:4 = 01 00 1C 00
#optional

[Android resource table]
extension = .arsc
mime = application/x-android-arsc ; no registry names it; the x- form of its name
0:4 = 02 00 0C 00
12:4 = 01 00 1C 00
#optional

; Java archives and Android packages are named by their members: see containers.pat.

; The manifest inside every Java archive (META-INF/MANIFEST.MF).
[Java manifest]
extension = .mf
mime = text/plain
0:18 = "Manifest-Version: "

; A Java module: "JM", version 1.0, then a ZIP archive.
[Java module]
extension = .jmod
mime = application/x-java-jmod ; file's name; no registry has one
0:8 = "JM" 01 00 "PK" 03 04

; Android: Dalvik executables optimised on the device (dexopt), and the verifier data ART keeps
; beside the code it compiled.
[Dalvik optimized executable]
extension = .odex
mime = application/x-android-odex ; no registry names it; the x- form of its name
0:8 = "dey" 0A "035" 00 | "dey" 0A "036" 00

[Android VDEX file]
extension = .vdex
mime = application/x-android-vdex ; no registry names it; the x- form of its name
0:4 = "vdex"

; SPIR-V shader modules: the magic number in either byte order.
[SPIR-V module]
extension = .spv
mime = application/x-spirv ; no registry names it; the x- form of its name
0:4 = 03 02 23 07 | 07 23 02 03

; Compilers' own files: precompiled headers of GCC and Clang, and GCC's coverage notes and
; counts (their magic is written as a 32-bit number, so its bytes follow the machine's order).
[GCC precompiled header]
extension = .gch
mime = application/x-gcc-pch ; no registry names it; the x- form of its name
0:4 = "gpch"

[Clang precompiled header]
extension = .pch
mime = application/x-clang-pch ; no registry names it; the x- form of its name
0:4 = "CPCH"

[GCC coverage notes]
extension = .gcno
mime = application/x-gcov-notes ; no registry names it; the x- form of its name
0:4 = "oncg" | "gcno"

[GCC coverage data]
extension = .gcda
mime = application/x-gcov-data ; no registry names it; the x- form of its name
0:4 = "adcg" | "gcda"

; Free Pascal compiled units: "PPU", then the unit format's version in three digits.
[Free Pascal unit]
extension = .ppu
mime = application/x-free-pascal-unit ; no registry names it; the x- form of its name
0:4 = "PPU0" | "PPU1" | "PPU2" | "PPU3"
4:2 = "00" | "01" | "02" | "03" | "04" | "05" | "06" | "07" | "08" | "09" | "10" | "11" | "12" | "13" | "14" | "15" | "16" | "17" | "18" | "19" | "20" | "21" | "22" | "23" | "24" | "25" | "26" | "27" | "28" | "29" | "30" | "31" | "32" | "33" | "34" | "35" | "36" | "37" | "38" | "39" | "40" | "41" | "42" | "43" | "44" | "45" | "46" | "47" | "48" | "49" | "50" | "51" | "52" | "53" | "54" | "55" | "56" | "57" | "58" | "59" | "60" | "61" | "62" | "63" | "64" | "65" | "66" | "67" | "68" | "69" | "70" | "71" | "72" | "73" | "74" | "75" | "76" | "77" | "78" | "79" | "80" | "81" | "82" | "83" | "84" | "85" | "86" | "87" | "88" | "89" | "90" | "91" | "92" | "93" | "94" | "95" | "96" | "97" | "98" | "99"
#optional

; iNES ROM images of Nintendo Entertainment System programs.
[NES ROM image]
extension = .nes
mime = application/x-nes-rom
0:4 = "NES" 1A

; Microsoft's program databases (debug information), in the MSF 7.00 container.
[Microsoft program database]
extension = .pdb
mime = application/x-ms-pdb ; file's name; no registry has one
0:32 = "Microsoft C/C++ MSF 7.00" 0D 0A 1A "DS" 00 00 00

; The cc65 tool chain's object files and libraries.
[cc65 object file]
extension = .o
mime = application/x-object
0:4 = "Uzna"

[cc65 library]
extension = .lib
mime = application/x-archive
0:4 = "naUz"

; Compiled Windows resources: an empty 32-byte resource header always comes first.
[Windows compiled resources]
extension = .res
mime = application/x-ms-res ; no registry names it; the x- form of its name
0:16 = 00 00 00 00 20 00 00 00 FF FF 00 00 FF FF 00 00

; The JVM's heap dumps (HPROF, version 1.0.1 or 1.0.2) and Flight Recorder files (format 1 or 2).
[Java heap dump]
extension = .hprof
mime = application/x-java-hprof ; no registry names it; the x- form of its name
0:18 = "JAVA PROFILE 1.0.1" | "JAVA PROFILE 1.0.2"

[Java Flight Recorder data]
extension = .jfr
mime = application/x-java-jfr ; no registry names it; the x- form of its name
0:6 = "FLR" 00 00 01 | "FLR" 00 00 02

; Tape images of Oric computer programs (cc65 writes them): the sync bytes and the
; synchronisation marker.
[Oric tape image]
extension = .tap
mime = application/x-oric-tap ; no registry names it; the x- form of its name
0:4 = 16 16 16 24

; Neko virtual machine byte code (nekoc).
[Neko byte code]
extension = .n
mime = application/x-nekovm-bytecode ; file's name; no registry has one
0:4 = "NEKO"

; o65 relocatable objects of 6502 assemblers (xa): a non-C64 marker, "o65" and version 0.
[o65 object file]
extension = .o65
mime = application/x-object
0:6 = 01 00 "o65" 00
