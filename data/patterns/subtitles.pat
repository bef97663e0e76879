; Subtitles and playlists whose head is fixed. Most are text; they join the media colours.
#format_group Media

; WebVTT: the signature alone on its line or followed by a blank and a title, with or without
; a UTF-8 byte-order mark.
[WebVTT subtitles]
extension = .vtt
0:7 = "WEBVTT" 0A | "WEBVTT" 0D | "WEBVTT " | "WEBVTT" 09

[WebVTT subtitles]
extension = .vtt
0:10 = EF BB BF "WEBVTT" 0A | EF BB BF "WEBVTT" 0D | EF BB BF "WEBVTT " | EF BB BF "WEBVTT" 09

; SubStation Alpha and Advanced SubStation share the script section header.
[SubStation Alpha subtitles]
extension = .ass
0:13 = "[Script Info]"

[SubStation Alpha subtitles]
extension = .ass
0:16 = EF BB BF "[Script Info]"

; SubRip: cue number 1 on its own line, then a time range "00:00:00,000 --> ", with LF or
; CR LF line ends.
[SubRip subtitles]
extension = .srt
0:2 = "1" 0A
4:1 = ":"
7:1 = ":"
10:1 = ","
14:5 = " --> "
#optional

[SubRip subtitles]
extension = .srt
0:3 = "1" 0D 0A
5:1 = ":"
8:1 = ":"
11:1 = ","
15:5 = " --> "
#optional

[SubRip subtitles]
extension = .srt
0:5 = EF BB BF "1" 0A
7:1 = ":"
10:1 = ":"
13:1 = ","
17:5 = " --> "
#optional

[SubViewer subtitles]
extension = .sub
0:13 = "[INFORMATION]"

[SAMI subtitles]
extension = .smi
0:6 = "<SAMI>" | "<sami>" | "<Sami>"

[VobSub index]
extension = .idx
0:23 = "# VobSub index file, v7"

; Presentation graphic streams (Blu-ray .sup): the "PG" segment marker, two time stamps and
; a presentation composition segment, which comes first.
[PGS subtitles]
extension = .sup
0:2 = "PG"
10:1 = 16
#optional

[Scenarist closed captions]
extension = .scc
0:18 = "Scenarist_SCC V1.0"

; EBU subtitling data: the code page number, then the disk format code.
[EBU STL subtitles]
extension = .stl
3:8 = "STL25.01" | "STL30.01" | "STL24.01" | "STL23.01" | "STL50.01"

[M3U playlist]
extension = .m3u
0:7 = "#EXTM3U"

[M3U playlist]
extension = .m3u
0:10 = EF BB BF "#EXTM3U"

[PLS playlist]
extension = .pls
0:10 = "[playlist]" | "[Playlist]" | "[PLAYLIST]"

[ASX playlist]
extension = .asx
0:5 = "<asx " | "<ASX " | "<Asx "

[Windows Media playlist]
extension = .wpl
0:5 = "<?wpl"
