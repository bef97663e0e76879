; Audio formats beyond the common ones of media.pat, which comes after this file: Ogg streams
; of other codecs, for instance, must be told apart before the generic Ogg definition.
#format_group Media

; Ogg with a one-segment first page: the codec's identification packet starts at 28.
[Ogg FLAC audio]
extension = .oga
mime = audio/ogg ; registered; shared-mime-info has a narrower name for each codec
0:6 = "OggS" 00 02
28:5 = 7F "FLAC"
#optional

[Ogg Speex audio]
extension = .spx
mime = audio/ogg ; registered; shared-mime-info has a narrower name for each codec
0:6 = "OggS" 00 02
28:8 = "Speex   "
#optional

[WavPack audio]
extension = .wv
mime = audio/x-wavpack
0:4 = "wvpk"

[True Audio]
extension = .tta
mime = audio/x-tta
0:4 = "TTA1"

[Monkey's Audio]
extension = .ape
mime = audio/x-ape
0:4 = "MAC "

; Musepack stream versions 8 ("MPCK") and 7 ("MP+" and the version nibble 7).
[Musepack audio]
extension = .mpc
mime = audio/x-musepack
0:4 = "MPCK" | "MP+" 07 | "MP+" 17

[OptimFROG audio]
extension = .ofr
mime = audio/x-optimfrog ; no registry names it; the x- form of its name
0:4 = "OFR "

[TAK audio]
extension = .tak
mime = audio/x-tak ; no registry names it; the x- form of its name
0:4 = "tBaK"

[Shorten audio]
extension = .shn
mime = application/x-shorten
0:4 = "ajkg"

; AAC (ADTS) and Musepack streams behind an ID3v2 tag, as ffmpeg and tagging tools write them:
; the stream's own sync word or magic follows the tag. Declared before the ID3 form of MP3,
; which would otherwise claim every file that begins with a tag. Where an AAC stream begins
; depends on the tag's size, which no pattern can follow: the program checks that a valid ADTS
; frame header lies right behind the tag and the next one at the distance its frame length
; gives, so that the two bytes FF F1 met inside an MP3 frame are not taken for one.
[AAC audio]
extension = .aac
mime = audio/aac
check = adts
0:5 = "ID3" 02 00 | "ID3" 03 00 | "ID3" 04 00
#optional

[Musepack audio]
extension = .mpc
mime = audio/x-musepack
0:5 = "ID3" 02 00 | "ID3" 03 00 | "ID3" 04 00
10..4091:4 = "MPCK" | "MP+" 07 | "MP+" 17
#optional

[AAC audio (ADIF)]
extension = .aac
mime = audio/aac ; registered; file says audio/x-hx-aac-adif
0:4 = "ADIF"

; DTS core frames: the sync word in big- and little-endian 16-bit and in the 14-bit forms.
[DTS audio]
extension = .dts
mime = audio/vnd.dts
0:4 = 7F FE 80 01 | FE 7F 01 80 | 1F FF E8 00 | FF 1F 00 E8

[Core Audio format]
extension = .caf
mime = audio/x-caf ; no registry names it; the name Apple's software uses
0:8 = "caff" 00 01 00 00

; RIFF WAVE beyond 4 GiB: RF64 and the broadcast BW64 keep the WAVE form type.
[RF64 audio]
extension = .wav
mime = audio/x-wav
0:4 = "RF64" | "BW64"
8:4 = "WAVE"
#optional

; Sony Wave64: GUID-labelled chunks; the first is "riff", the form "wave".
[Wave64 audio]
extension = .w64
mime = audio/x-w64 ; file's name; no registry has one
0:16 = "riff" 2E 91 CF 11 A5 D6 28 DB 04 C1 00 00
24:4 = "wave"
#optional

[AMR audio]
extension = .amr
mime = audio/amr
0:6 = "#!AMR" 0A

[AMR-WB audio]
extension = .awb
mime = audio/amr-wb
0:9 = "#!AMR-WB" 0A

[Creative voice audio]
extension = .voc
mime = audio/x-voc
0:20 = "Creative Voice File" 1A

; Amiga IFF sound: 8-bit samples and MacroSystem's MAUD.
[IFF 8SVX audio]
extension = .8svx
mime = audio/x-8svx ; no registry names it; the x- form of its name
0:4 = "FORM"
8:4 = "8SVX"
#optional

[IFF MAUD audio]
extension = .maud
mime = audio/x-maud ; no registry names it; the x- form of its name
0:4 = "FORM"
8:4 = "MAUD"
#optional

; IRCAM (BICSF) sound files: the magic of the machine that wrote them, in its byte order.
[IRCAM audio]
extension = .sf
mime = audio/x-ircam ; no registry names it; the x- form of its name
0:4 = 64 A3 01 00 | 64 A3 02 00 | 64 A3 03 00 | 64 A3 04 00 | 00 01 A3 64 | 00 02 A3 64 | 00 03 A3 64 | 00 04 A3 64

[NIST SPHERE audio]
extension = .sph
mime = audio/x-nist-sphere ; no registry names it; the x- form of its name
0:16 = "NIST_1A" 0A "   1024" 0A

[Audio Visual Research audio]
extension = .avr
mime = audio/x-avr ; no registry names it; the x- form of its name
0:4 = "2BIT"

; Macintosh HCOM sound in a MacBinary wrapper: file type FSSD, then the HCOM header.
[HCOM audio]
extension = .hcom
mime = audio/x-hcom ; no registry names it; the x- form of its name
65:4 = "FSSD"
128:4 = "HCOM"
#optional

[Sample Vision audio]
extension = .smp
mime = audio/x-smp ; no registry names it; the x- form of its name
0:18 = "SOUND SAMPLE DATA "

[Sounder audio]
extension = .sndt
mime = audio/x-sndt ; no registry names it; the x- form of its name
0:6 = "SOUND" 1A

[Psion A-law audio]
extension = .wve
mime = audio/x-psion-wve ; no registry names it; the x- form of its name
0:15 = "ALawSoundFile**"

; Psion Series 5 voice notes: the three EPOC identifiers of the record application.
[Psion voice note]
extension = .prc
mime = audio/x-psion-record ; no registry names it; the x- form of its name
0:12 = 37 00 00 10 6D 00 00 10 7E 00 00 10

[Yamaha TX16W audio]
extension = .txw
mime = audio/x-txw ; no registry names it; the x- form of its name
0:6 = "LM8953"

[SoX native audio]
extension = .sox
mime = audio/x-sox ; no registry names it; the x- form of its tool's name
0:4 = ".SoX" | "XoS."

; CRI ADX: the header marker, then encoding 3 or 4, 18-byte blocks and 4-bit samples.
[CRI ADX audio]
extension = .adx
mime = audio/x-adx ; file's name; no registry has one
0:2 = 80 00
4:3 = 03 12 04 | 04 12 04
#optional

[Yamaha SMAF audio]
extension = .mmf
mime = application/vnd.smaf
0:4 = "MMMD"

[Nintendo AST audio]
extension = .ast
mime = audio/x-nintendo-ast ; no registry names it; the x- form of its name
0:4 = "STRM"
8:2 = 00 00 | 00 01
#optional

[RealAudio]
extension = .ra
mime = audio/vnd.rn-realaudio ; file says audio/x-pn-realaudio, an alias of it
0:4 = ".ra" FD

; Dolby TrueHD and Meridian Lossless Packing: the major sync word after the access unit
; header of the first frame; the last byte tells the two apart.
[Dolby TrueHD audio]
extension = .thd
mime = audio/vnd.dolby.mlp
4:4 = F8 72 6F BA

[MLP audio]
extension = .mlp
mime = audio/vnd.dolby.mlp
4:4 = F8 72 6F BB

; Direct Stream Digital: Sony's DSF (the DSD chunk with its 28-byte size) and Philips'
; DSDIFF (an 8-byte-length IFF of form "DSD ").
[DSF audio]
extension = .dsf
mime = audio/x-dsf
0:12 = "DSD " 1C 00 00 00 00 00 00 00

[DSDIFF audio]
extension = .dff
mime = audio/x-dff
0:4 = "FRM8"
12:4 = "DSD "
#optional

; Guitar Pro tabs start with a length-prefixed version string.
[Guitar Pro tablature]
extension = .gp5
mime = application/x-gtp ; no registry names it; the name Guitar Pro's installer gives
1:18 = "FICHIER GUITAR PRO"

; Ensoniq PARIS audio: " paf" big-endian, "fap " little-endian.
[Ensoniq PARIS audio]
extension = .paf
mime = audio/x-paris ; no registry names it; the x- form of its name
0:4 = " paf" | "fap "

[Portable voice format audio]
extension = .pvf
mime = audio/x-pvf ; no registry names it; the x- form of its name
0:5 = "PVF1" 0A | "PVF2" 0A

[FastTracker instrument]
extension = .xi
mime = audio/x-xi
0:21 = "Extended Instrument: "

; SoX's text form of sound: comment lines naming the rate and the channels.
[SoX text audio data]
extension = .dat
mime = text/plain
0:14 = "; Sample Rate "

[FFmpeg metadata]
extension = .txt
mime = text/plain
0:12 = ";FFMETADATA1"

; RIFF forms of instrument banks and of Qualcomm PureVoice.
[DLS instrument bank]
extension = .dls
mime = audio/dls
0:4 = "RIFF"
8:4 = "DLS "
#optional

[QCP audio]
extension = .qcp
mime = audio/qcelp
0:4 = "RIFF"
8:4 = "QLCM"
#optional

; Tracker modules and game-console music.
[OctaMED module]
extension = .med
mime = audio/x-mod
0:4 = "MMD0" | "MMD1" | "MMD2" | "MMD3"

[MultiTracker module]
extension = .mtm
mime = audio/x-mod
0:4 = "MTM" 10

[Oktalyzer module]
extension = .okt
mime = audio/x-mod
0:8 = "OKTASONG"

[FastTracker module]
extension = .xm
mime = audio/x-xm
0:17 = "Extended Module: "

[Scream Tracker module]
extension = .s3m
mime = audio/x-s3m
44:4 = "SCRM"

[Impulse Tracker module]
extension = .it
mime = audio/x-it
0:4 = "IMPM"

; ProTracker modules carry their channel tag after 31 sample headers and the song table.
[ProTracker module]
extension = .mod
mime = audio/x-mod
1080:4 = "M.K." | "M!K!" | "FLT4" | "FLT8" | "4CHN" | "6CHN" | "8CHN"

[SNES SPC700 music]
extension = .spc
mime = audio/x-spc ; no registry names it; the x- form of its name
0:27 = "SNES-SPC700 Sound File Data"

[NES sound format]
extension = .nsf
mime = audio/x-nsf ; no registry names it; the x- form of its name
0:5 = "NESM" 1A

[Commodore SID music]
extension = .sid
mime = audio/prs.sid
0:4 = "PSID" | "RSID"

[Video game music]
extension = .vgm
mime = audio/x-vgm ; file's name; no registry has one
0:4 = "Vgm "

[SoundFont bank]
extension = .sf2
mime = audio/x-sfbk ; file's name; no registry has one
0:4 = "RIFF"
8:4 = "sfbk"
#optional

[RIFF MIDI music]
extension = .rmi
mime = audio/midi
0:4 = "RIFF"
8:4 = "RMID"
#optional

; Dolby AC-3 and E-AC-3 frames: a 16-bit sync word, too short alone, so the bit stream
; identification must be 8 (AC-3) or 16 (E-AC-3) too; still weak, so tried last.
#last_start
[AC-3 audio]
extension = .ac3
mime = audio/ac3
0:2 = 0B 77
5:1 = 40 | 41 | 42 | 43 | 44 | 45 | 46 | 47
#optional

[E-AC-3 audio]
extension = .eac3
mime = audio/eac3
0:2 = 0B 77
5:1 = 80 | 81 | 82 | 83 | 84 | 85 | 86 | 87
#optional

; MPEG audio layer II frames (MPEG-1 and MPEG-2, with or without CRC): the sync word and a
; valid bit rate and sample rate.
[MP2 audio]
extension = .mp2
mime = audio/mpeg
0:2 = FF FD | FF FC | FF F5 | FF F4
2:1 = 10 | 11 | 12 | 13 | 14 | 15 | 16 | 17 | 18 | 19 | 1A | 1B | 20 | 21 | 22 | 23 | 24 | 25 | 26 | 27 | 28 | 29 | 2A | 2B | 30 | 31 | 32 | 33 | 34 | 35 | 36 | 37 | 38 | 39 | 3A | 3B | 40 | 41 | 42 | 43 | 44 | 45 | 46 | 47 | 48 | 49 | 4A | 4B | 50 | 51 | 52 | 53 | 54 | 55 | 56 | 57 | 58 | 59 | 5A | 5B | 60 | 61 | 62 | 63 | 64 | 65 | 66 | 67 | 68 | 69 | 6A | 6B | 70 | 71 | 72 | 73 | 74 | 75 | 76 | 77 | 78 | 79 | 7A | 7B | 80 | 81 | 82 | 83 | 84 | 85 | 86 | 87 | 88 | 89 | 8A | 8B | 90 | 91 | 92 | 93 | 94 | 95 | 96 | 97 | 98 | 99 | 9A | 9B | A0 | A1 | A2 | A3 | A4 | A5 | A6 | A7 | A8 | A9 | AA | AB | B0 | B1 | B2 | B3 | B4 | B5 | B6 | B7 | B8 | B9 | BA | BB | C0 | C1 | C2 | C3 | C4 | C5 | C6 | C7 | C8 | C9 | CA | CB | D0 | D1 | D2 | D3 | D4 | D5 | D6 | D7 | D8 | D9 | DA | DB | E0 | E1 | E2 | E3 | E4 | E5 | E6 | E7 | E8 | E9 | EA | EB
#optional
#last_end
