; Subtitles and playlists whose head is fixed. Most are text; they join the media colours.
#format_group Media

; WebVTT: the signature alone on its line or followed by a blank and a title, with or without
; a UTF-8 byte-order mark.
[WebVTT subtitles]
extension = .vtt
mime = text/vtt
0:7 = "WEBVTT" 0A | "WEBVTT" 0D | "WEBVTT " | "WEBVTT" 09

[WebVTT subtitles]
extension = .vtt
mime = text/vtt
0:10 = EF BB BF "WEBVTT" 0A | EF BB BF "WEBVTT" 0D | EF BB BF "WEBVTT " | EF BB BF "WEBVTT" 09

; SubStation Alpha and Advanced SubStation share the script section header.
[SubStation Alpha subtitles]
extension = .ass
mime = text/x-ssa
0:13 = "[Script Info]"

[SubStation Alpha subtitles]
extension = .ass
mime = text/x-ssa
0:16 = EF BB BF "[Script Info]"

; SubRip: cue number 1 on its own line, then a time range "00:00:00,000 --> ", with LF or
; CR LF line ends.
[SubRip subtitles]
extension = .srt
mime = application/x-subrip
0:2 = "1" 0A
4:1 = ":"
7:1 = ":"
10:1 = ","
14:5 = " --> "
#optional

[SubRip subtitles]
extension = .srt
mime = application/x-subrip
0:3 = "1" 0D 0A
5:1 = ":"
8:1 = ":"
11:1 = ","
15:5 = " --> "
#optional

[SubRip subtitles]
extension = .srt
mime = application/x-subrip
0:5 = EF BB BF "1" 0A
7:1 = ":"
10:1 = ":"
13:1 = ","
17:5 = " --> "
#optional

[SubViewer subtitles]
extension = .sub
mime = text/x-subviewer
0:13 = "[INFORMATION]"

[SAMI subtitles]
extension = .smi
mime = application/x-sami
0:6 = "<SAMI>" | "<sami>" | "<Sami>"

[VobSub index]
extension = .idx
mime = text/plain
0:23 = "# VobSub index file, v7"

; Presentation graphic streams (Blu-ray .sup): the "PG" segment marker, two time stamps and
; a presentation composition segment, which comes first.
[PGS subtitles]
extension = .sup
mime = application/x-pgs ; no registry names it; the x- form of its name
0:2 = "PG"
10:1 = 16
#optional

[Scenarist closed captions]
extension = .scc
mime = text/plain
0:18 = "Scenarist_SCC V1.0"

; EBU subtitling data: the code page number, then the disk format code.
[EBU STL subtitles]
extension = .stl
mime = application/x-ebu-stl ; file's name; no registry has one
3:8 = "STL25.01" | "STL30.01" | "STL24.01" | "STL23.01" | "STL50.01"

[M3U playlist]
extension = .m3u
mime = audio/x-mpegurl
0:7 = "#EXTM3U"

[M3U playlist]
extension = .m3u
mime = audio/x-mpegurl
0:10 = EF BB BF "#EXTM3U"

[PLS playlist]
extension = .pls
mime = audio/x-scpls
0:10 = "[playlist]" | "[Playlist]" | "[PLAYLIST]"

[ASX playlist]
extension = .asx
mime = audio/x-ms-asx
0:5 = "<asx " | "<ASX " | "<Asx "

[Windows Media playlist]
extension = .wpl
mime = application/vnd.ms-wpl
0:5 = "<?wpl"
