; Byte code and object files beyond the built-in executable analysis.
#format_group Executables

; Lua byte code: the escape byte, "Lua" and the version as a hexadecimal pair (5.0 to 5.4).
[Lua byte code]
extension = .luac
0:5 = 1B "LuaP" | 1B "LuaQ" | 1B "LuaR" | 1B "LuaS" | 1B "LuaT"

; LuaJIT byte code: escape byte, "LJ" and format version 1 or 2.
[LuaJIT byte code]
extension = .ljbc
0:4 = 1B "LJ" 01 | 1B "LJ" 02

; Erlang BEAM: an IFF-like "FOR1" container of form type "BEAM".
[Erlang BEAM byte code]
extension = .beam
0:4 = "FOR1"
8:4 = "BEAM"
#optional

; LLVM bitcode, raw or in the wrapper Apple's tools write.
[LLVM bitcode]
extension = .bc
0:4 = "BC" C0 DE | DE C0 17 0B

; A Java archive is a ZIP whose first entry is "META-INF/": the jar tool writes that folder
; entry with the 4-byte extra field CAFE; other tools start with the manifest itself.
[Java archive]
extension = .jar
0:4 = "PK" 03 04
26:4 = 09 00 04 00
30:13 = "META-INF/" FE CA 00 00
#optional

[Java archive]
extension = .jar
0:4 = "PK" 03 04
26:4 = 14 00 00 00
30:20 = "META-INF/MANIFEST.MF"
#optional

; A Java module: "JM", version 1.0, then a ZIP archive.
[Java module]
extension = .jmod
0:8 = "JM" 01 00 "PK" 03 04
