; File systems whose signature lies far into the image, beyond the boot area that the
; definitions of disk-images.pat look at. Each one's superblock or volume descriptor sits at a
; fixed place; only those bytes are read.
#format_group Archives

; ISO 9660 (CD-ROM and DVD images, as xorriso, genisoimage and bsdtar write them): the primary
; volume descriptor at 32 KiB, type 1, "CD001", version 1. A hybrid image that can also boot
; from a disk carries a DOS or GPT partition table in its first sectors; it is named for its file
; system, which is tried first.
[ISO 9660 CD-ROM image]
extension = .iso
mime = application/x-cd-image
32768:7 = 01 "CD001" 01

; UDF (mkudffs, DVD and Blu-ray authoring tools) on 2048-byte sectors: the volume recognition
; sequence opens with "BEA01" and names the standard's version in the next descriptor.
[UDF file system]
extension = .iso
mime = application/x-cd-image
32768:7 = 00 "BEA01" 01
34816:7 = 00 "NSR02" 01 | 00 "NSR03" 01
#optional

; IBM's JFS: "JFS1" and version 1 or 2 at the start of the superblock at 32 KiB.
[JFS file system]
extension = .img
mime = application/octet-stream
32768:8 = "JFS1" 01 00 00 00 | "JFS1" 02 00 00 00

; bcachefs: the superblock at 4 KiB holds a checksum, two version numbers and, at 24, the
; bcachefs magic (another UUID than bcache's).
[bcachefs file system]
extension = .img
mime = application/octet-stream
4120:16 = C6 85 73 F6 66 CE 90 A9 D9 6A 60 CF 80 3D F7 EF

; A bcache backing or caching device: the superblock at 4 KiB records its own place (sector 8),
; its version (0 to 4) and the bcache magic. Its own place comes first: that field lies within
; the bytes fetched for the OCFS2 signature at 4 KiB, so a file needs no read more for it.
[bcache device]
extension = .img
mime = application/octet-stream
4104:8 = 08 00 00 00 00 00 00 00
4112:8 = 00 00 00 00 00 00 00 00 | 01 00 00 00 00 00 00 00 | 02 00 00 00 00 00 00 00 | 03 00 00 00 00 00 00 00 | 04 00 00 00 00 00 00 00
4120:16 = C6 85 73 F6 4E 1A 45 CA 82 65 F5 7F 48 BA 6D 81
#optional

; The 4.4BSD fast file system (UFS1, as FreeBSD, NetBSD and makefs write it): the magic at
; the end of the superblock at 8 KiB, in either byte order.
[UFS file system]
extension = .img
mime = application/octet-stream
9564:4 = 54 19 01 00 | 00 01 19 54

; UFS2 has a magic of its own, 1372 bytes into a superblock that FreeBSD's newfs puts at 64 KiB
; and makefs at 8 KiB; either byte order.
[UFS2 file system]
extension = .img
mime = application/octet-stream
66908:4 = 19 01 54 19 | 19 54 01 19

[UFS2 file system]
extension = .img
mime = application/octet-stream
9564:4 = 19 01 54 19 | 19 54 01 19

; The Linux file systems that leave the first 64 KiB to a boot loader and keep their superblock
; just after it.
; Btrfs: "_BHRfS_M" 64 bytes into the superblock, after its checksum, fsid and own place.
[Btrfs file system]
extension = .img
mime = application/octet-stream
65600:8 = "_BHRfS_M"

; ReiserFS 3.5 and 3.6 (and 3.6 with its journal elsewhere): the magic 52 bytes into the
; superblock.
[ReiserFS file system]
extension = .img
mime = application/octet-stream
65588:9 = "ReIsErFs" 00 | "ReIsEr2Fs" | "ReIsEr3Fs"

; GFS2: the big-endian magic 0x01161970, the superblock's metadata type (1), and the on-disk
; format 1801 to 1803 a little further on.
[GFS2 file system]
extension = .img
mime = application/octet-stream
65536:8 = 01 16 19 70 00 00 00 01
65560:4 = 00 00 07 09 | 00 00 07 0A | 00 00 07 0B
#optional

; Oracle's cluster file system: "OCFSV2" opens the superblock in block 2, whose place depends
; on the block size (512 bytes to 4 KiB).
[OCFS2 file system]
extension = .img
mime = application/octet-stream
8192:6 = "OCFSV2"

[OCFS2 file system]
extension = .img
mime = application/octet-stream
4096:6 = "OCFSV2"

[OCFS2 file system]
extension = .img
mime = application/octet-stream
2048:6 = "OCFSV2"

[OCFS2 file system]
extension = .img
mime = application/octet-stream
1024:6 = "OCFSV2"
