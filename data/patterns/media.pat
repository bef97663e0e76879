; Audio and video.
#format_group Media

; RIFF containers are told apart by their form type at offset 8.
[RIFF WAVE audio]
extension = .wav
0:4 = "RIFF"
8:4 = "WAVE"
#optional

[RIFF AVI video]
extension = .avi
0:4 = "RIFF"
8:4 = "AVI "
#optional

; AIFF and AIFF-C are IFF containers.
[AIFF audio]
extension = .aiff
0:4 = "FORM"
8:4 = "AIFF" | "AIFC"
#optional

; MP3 with an ID3v2 tag in front: "ID3", major version 2 to 4, minor version 0.
[MP3 audio]
extension = .mp3
0:5 = "ID3" 02 00 | "ID3" 03 00 | "ID3" 04 00

; FLAC: the magic and the header of the STREAMINFO block, which must come first (with or
; without its "last block" bit).
[FLAC audio]
extension = .flac
0:5 = "fLaC" 00 | "fLaC" 80

; Ogg: a first page (version 0, "beginning of stream" flag). With a one-segment first page the
; codec's identification packet starts at 28, which tells Vorbis and Opus from other contents.
[Ogg Vorbis audio]
extension = .ogg
0:6 = "OggS" 00 02
28:7 = 01 "vorbis"
#optional

[Ogg Opus audio]
extension = .opus
0:6 = "OggS" 00 02
28:8 = "OpusHead"
#optional

[Ogg media]
extension = .ogg
0:6 = "OggS" 00 02

; Matroska and WebM share the EBML magic. Muxers write the four version elements of the EBML
; header first and the document type element ("webm" for WebM) right after them: at 21 when
; the header's size takes one byte, at 28 when it takes eight. Other layouts fall to Matroska.
[WebM video]
extension = .webm
0:4 = 1A 45 DF A3
21:7 = 42 82 84 "webm"
#optional

[WebM video]
extension = .webm
0:4 = 1A 45 DF A3
28:7 = 42 82 84 "webm"
#optional

[Matroska media]
extension = .mkv
0:4 = 1A 45 DF A3

; ISO base media files begin with an "ftyp" box whose major brand names the flavour. The
; specific brands come first; any other brand is still reported as MP4, but as doubtful.
[MPEG-4 audio]
extension = .m4a
4:8 = "ftypM4A " | "ftypM4B "

[QuickTime movie]
extension = .mov
4:8 = "ftypqt  "

[3GPP media]
extension = .3gp
4:7 = "ftyp3gp"

[MPEG-4 video]
extension = .mp4
4:4 = "ftyp"
#optional
8:4 = "isom" | "iso2" | "iso4" | "iso5" | "iso6" | "mp41" | "mp42" | "avc1" | "dash" | "M4V " | "mmp4" | "MSNV" | "f4v "

[MIDI audio]
extension = .mid
0:8 = "MThd" 00 00 00 06

[Flash video]
extension = .flv
0:4 = "FLV" 01

; MPEG-1/2 program stream: a pack header start code.
[MPEG program stream]
extension = .mpg
0:4 = 00 00 01 BA

; ASF, the container of Windows Media audio and video: the header object's GUID.
[Windows Media file]
extension = .asf
0:16 = 30 26 B2 75 8E 66 CF 11 A6 D9 00 AA 00 62 CE 6C

[Sun audio]
extension = .au
0:4 = ".snd"

; Bare MPEG audio frames and AAC ADTS frames carry only a 12-bit sync word and a few header
; bits, too little to trust before everything else has been tried. MP3: MPEG-1, 2 and 2.5
; layer III, with or without CRC. AAC: MPEG-4 and MPEG-2 ADTS without CRC or with it.
#last_start
[MP3 audio]
extension = .mp3
0:2 = FF FB | FF FA | FF F3 | FF F2 | FF E3 | FF E2

[AAC audio]
extension = .aac
0:2 = FF F1 | FF F9 | FF F0 | FF F8
#last_end
