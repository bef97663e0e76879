; Camera raw images with a signature at a fixed place. Most other raw formats (NEF, ARW, DNG,
; PEF, ...) are plain TIFF files told apart only by tags, which needs more than fixed patterns.
; This file is included before images.pat so the TIFF-based ones win over TIFF.
#format_group Images

; Canon CR2: a little-endian TIFF header whose first IFD is at 16, then "CR" and version 2.
[Canon CR2 raw image]
extension = .cr2
mime = image/x-canon-cr2
0:4 = "II" 2A 00
8:4 = "CR" 02 00
#optional

[Canon CRW raw image]
extension = .crw
mime = image/x-canon-crw
0:14 = "II" 1A 00 00 00 "HEAPCCDR"

[Canon CR3 raw image]
extension = .cr3
mime = image/x-canon-cr3
4:8 = "ftypcrx "

[Fujifilm RAF raw image]
extension = .raf
mime = image/x-fuji-raf
0:16 = "FUJIFILMCCD-RAW "

; Olympus ORF: a TIFF header with its own magic ("RO", "RS" little-endian, "OR" big-endian).
[Olympus ORF raw image]
extension = .orf
mime = image/x-olympus-orf
0:4 = "IIRO" | "IIRS" | "MMOR"

; Panasonic RW2 and Leica RWL: a TIFF-like header with the magic 0x55 and the first IFD at 24.
[Panasonic RW2 raw image]
extension = .rw2
mime = image/x-panasonic-rw2
0:8 = "IIU" 00 18 00 00 00

[Minolta MRW raw image]
extension = .mrw
mime = image/x-minolta-mrw
0:4 = 00 "MRM"

[Sigma X3F raw image]
extension = .x3f
mime = image/x-sigma-x3f
0:4 = "FOVb"
