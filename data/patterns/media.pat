; Audio and video.
#format_group Media

; RIFF containers are told apart by their form type at offset 8.
[RIFF WAVE audio]
extension = .wav
mime = audio/x-wav
0:4 = "RIFF"
8:4 = "WAVE"
#optional
detail = wave

; RIFX: RIFF with big-endian numbers, as sox -B and some Macintosh tools write WAVE files.
[RIFX WAVE audio]
extension = .wav
mime = audio/x-wav
0:4 = "RIFX"
8:4 = "WAVE"
#optional

[RIFF AVI video]
extension = .avi
mime = video/x-msvideo
0:4 = "RIFF"
8:4 = "AVI "
#optional

; AIFF and AIFF-C are IFF containers.
[AIFF audio]
extension = .aiff
mime = audio/x-aiff
0:4 = "FORM"
8:4 = "AIFF" | "AIFC"
#optional
detail = aiff

; MP3 with an ID3v2 tag in front: "ID3", major version 2 to 4, minor version 0.
[MP3 audio]
extension = .mp3
mime = audio/mpeg
0:5 = "ID3" 02 00 | "ID3" 03 00 | "ID3" 04 00
detail = mp3

; FLAC: the magic and the header of the STREAMINFO block, which must come first (with or
; without its "last block" bit).
[FLAC audio]
extension = .flac
mime = audio/flac
0:5 = "fLaC" 00 | "fLaC" 80
; STREAMINFO: a 20-bit sample rate, 3 bits of channels less one and 5 of bits per sample less one.
detail sample_rate = u32be@18 >> 12 & 0xFFFFF in 1..655350
detail channels = u8@20 >> 1 & 7 + 1
detail bits = u16be@20 >> 4 & 0x1F + 1 in 4..32

; Ogg: a first page (version 0, "beginning of stream" flag). With a one-segment first page the
; codec's identification packet starts at 28, which tells Vorbis and Opus from other contents.
[Ogg Vorbis audio]
extension = .ogg
mime = audio/ogg ; registered; shared-mime-info has a narrower name for each codec
0:6 = "OggS" 00 02
28:7 = 01 "vorbis"
#optional

[Ogg Opus audio]
extension = .opus
mime = audio/ogg ; registered; shared-mime-info has a narrower name for each codec
0:6 = "OggS" 00 02
28:8 = "OpusHead"
#optional

[Ogg Theora video]
extension = .ogv
mime = video/ogg ; registered; shared-mime-info has a narrower name for each codec
0:6 = "OggS" 00 02
28:7 = 80 "theora"
#optional

[Ogg media]
extension = .ogg
mime = audio/ogg
0:6 = "OggS" 00 02

; Matroska and WebM share the EBML magic. Muxers write the four version elements of the EBML
; header first and the document type element ("webm" for WebM) right after them: at 21 when
; the header's size takes one byte, at 28 when it takes eight. Other layouts fall to Matroska.
[WebM video]
extension = .webm
mime = video/webm
0:4 = 1A 45 DF A3
21:7 = 42 82 84 "webm"
#optional
detail = ebml

[WebM video]
extension = .webm
mime = video/webm
0:4 = 1A 45 DF A3
28:7 = 42 82 84 "webm"
#optional
detail = ebml

[Matroska media]
extension = .mkv
mime = video/x-matroska
0:4 = 1A 45 DF A3
detail = ebml

; ISO base media files begin with an "ftyp" box whose major brand names the flavour. The
; specific brands come first; any other brand is still reported as MP4, but as doubtful.
[MPEG-4 audio]
extension = .m4a
mime = audio/mp4 ; file says audio/x-m4a, an alias of it
4:8 = "ftypM4A " | "ftypM4B " | "ftypM4P "
detail brand = text@8:4

[QuickTime movie]
extension = .mov
mime = video/quicktime
4:8 = "ftypqt  "

; QuickTime files from before the file type box begin straight with a movie, data, free
; space or preview atom.
[QuickTime movie]
extension = .mov
mime = video/quicktime
4:4 = "moov" | "mdat" | "wide" | "pnot"

[3GPP2 media]
extension = .3g2
mime = video/3gpp2
4:7 = "ftyp3g2"
detail brand = text@8:4

[Flash MP4 video]
extension = .f4v
mime = video/mp4
4:8 = "ftypf4v "
detail brand = text@8:4

[3GPP media]
extension = .3gp
mime = video/3gpp
4:7 = "ftyp3gp"
detail brand = text@8:4

[MPEG-4 video]
extension = .mp4
mime = video/mp4
4:4 = "ftyp"
#optional
8:4 = "isom" | "iso2" | "iso4" | "iso5" | "iso6" | "mp41" | "mp42" | "avc1" | "dash" | "M4V " | "mmp4" | "MSNV" | "f4v "
detail brand = text@8:4

[MIDI audio]
extension = .mid
mime = audio/midi
0:8 = "MThd" 00 00 00 06

[Flash video]
extension = .flv
mime = video/x-flv
0:4 = "FLV" 01

; MPEG-1/2 program stream: a pack header start code.
[MPEG program stream]
extension = .mpg
mime = video/mpeg
0:4 = 00 00 01 BA

; ASF, the container of Windows Media audio and video: the header object's GUID.
[Windows Media file]
extension = .asf
mime = application/vnd.ms-asf ; file says video/x-ms-asf, an alias of it
0:16 = 30 26 B2 75 8E 66 CF 11 A6 D9 00 AA 00 62 CE 6C

; MPEG transport stream: 188-byte packets, each opening with the sync byte 47; three packets
; in a row must agree. Blu-ray's M2TS puts a 4-byte time code before every packet.
[MPEG transport stream]
extension = .ts
mime = video/mp2t
0:1 = 47
188:1 = 47
376:1 = 47
564:1 = 47
#optional

[MPEG-2 transport stream (BDAV)]
extension = .m2ts
mime = video/mp2t
4:1 = 47
196:1 = 47
388:1 = 47
580:1 = 47
#optional

; Elementary video streams: an MPEG-1/2 sequence header; H.264 and H.265 in Annex B form,
; starting with a 4-byte start code and a sequence or video parameter set; AV1 in the
; low-overhead form, a temporal delimiter followed by the sequence header.
[MPEG video stream]
extension = .m2v
mime = video/mpeg
0:4 = 00 00 01 B3

[H.264 video stream]
extension = .264
mime = video/h264
0:5 = 00 00 00 01 67
5:1 = 42 | 4D | 58 | 64 | 6E | 7A | F4 | 2C | 56 | 76 | 80 | 8A | 8B | 87
#optional

[H.265 video stream]
extension = .265
mime = video/h265
0:6 = 00 00 00 01 40 01

[AV1 video stream]
extension = .obu
mime = video/av1
0:3 = 12 00 0A

; MPEG-4 part 2 and Dirac elementary streams: a visual object sequence start code and a
; Dirac parse info header.
[MPEG-4 video stream]
extension = .m4v
mime = video/mpeg4-generic
0:4 = 00 00 01 B0

[Dirac video stream]
extension = .drc
mime = video/x-dirac ; no registry names it; the x- form of its name
0:4 = "BBCD"

; RAD Game Tools video: Bink 1 (revisions b to k), Bink 2 and Smacker.
[Bink video]
extension = .bik
mime = video/vnd.radgamettools.bink
0:4 = "BIKb" | "BIKd" | "BIKf" | "BIKg" | "BIKh" | "BIKi" | "BIKk"

[Bink 2 video]
extension = .bk2
mime = video/vnd.radgamettools.bink
0:4 = "KB2a" | "KB2d" | "KB2f" | "KB2g" | "KB2h" | "KB2i" | "KB2j"

[Smacker video]
extension = .smk
mime = video/vnd.radgamettools.smacker
0:4 = "SMK2" | "SMK4"

[SMJPEG video]
extension = .mjpg
mime = video/x-mjpeg
0:8 = 00 0A "SMJPEG"

; Windows recorded TV: the GUID of its file header.
[Windows recorded TV]
extension = .wtv
mime = video/x-ms-wtv ; no registry names it; the x- form of its name
0:16 = B7 D8 00 20 37 49 DA 11 A6 4E 00 07 E9 5E AD 8D

; Flash: uncompressed, zlib- or LZMA-compressed, and a version byte.
[Flash movie]
extension = .swf
mime = application/vnd.adobe.flash.movie ; file says application/x-shockwave-flash, an alias of it
0:3 = "FWS" | "CWS" | "ZWS"
3:1 = 01 | 02 | 03 | 04 | 05 | 06 | 07 | 08 | 09 | 0A | 0B | 0C | 0D | 0E | 0F | 10 | 11 | 12 | 13 | 14 | 15 | 16 | 17 | 18 | 19 | 1A | 1B | 1C | 1D | 1E | 1F | 20 | 21 | 22 | 23 | 24 | 25 | 26 | 27 | 28 | 29 | 2A | 2B | 2C | 2D | 2E | 2F | 30
#optional

[RealMedia file]
extension = .rm
mime = application/vnd.rn-realmedia
0:8 = ".RMF" 00 00 00 12 | ".RMF" 00 00 00 10

[NUT media]
extension = .nut
mime = video/x-nut ; no registry names it; the x- form of its name
0:25 = "nut/multimedia container" 00

; MXF: the key of a header partition pack.
[MXF media]
extension = .mxf
mime = application/mxf
0:14 = 06 0E 2B 34 02 05 01 01 0D 01 02 01 01 02

[IVF video]
extension = .ivf
mime = video/x-ivf ; no registry names it; the x- form of its name
0:6 = "DKIF" 00 00

[YUV4MPEG video]
extension = .y4m
mime = video/x-yuv4mpeg ; no registry names it; the x- form of its name
0:10 = "YUV4MPEG2 "

; id Software's RoQ: the signature chunk with its fixed size field.
[RoQ video]
extension = .roq
mime = video/x-roq ; no registry names it; the x- form of its name
0:6 = 84 10 FF FF FF FF

; DV: the header section of the first DIF block, 525- or 625-line system.
[DV video]
extension = .dv
mime = video/dv
0:4 = 1F 07 00 3F | 1F 07 00 BF

[Sun audio]
extension = .au
mime = audio/basic
0:4 = ".snd"

; Bare MPEG audio frames and AAC ADTS frames carry only a 12-bit sync word and a few header
; bits, too little to trust before everything else has been tried. MP3: MPEG-1, 2 and 2.5
; layer III, with or without CRC. AAC: MPEG-4 and MPEG-2 ADTS without CRC or with it; the
; program also checks the first frame's header and finds the next frame where it says.
#last_start
[MP3 audio]
extension = .mp3
mime = audio/mpeg
0:2 = FF FB | FF FA | FF F3 | FF F2 | FF E3 | FF E2
detail = mp3

[AAC audio]
extension = .aac
mime = audio/aac
check = adts
0:2 = FF F1 | FF F9 | FF F0 | FF F8
#last_end
