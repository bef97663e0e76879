; Disk, partition and file-system images, and the disks of virtual machines.
#format_group Archives

; Virtual-machine disks. QEMU's copy-on-write formats: magic "QFI" FB and the version, 1 for
; the first qcow, 2 or 3 for qcow2.
[QEMU QCOW disk image]
extension = .qcow
mime = application/x-qemu-disk
0:8 = "QFI" FB 00 00 00 01

[QEMU QCOW2 disk image]
extension = .qcow2
mime = application/x-qemu-disk
0:8 = "QFI" FB 00 00 00 02 | "QFI" FB 00 00 00 03

[QEMU QED disk image]
extension = .qed
mime = application/x-qed-disk
0:4 = "QED" 00

; VMware: a sparse extent ("KDMV" and version 1 to 3), or the text descriptor that names the
; extents of a flat or split disk.
[VMware VMDK disk image]
extension = .vmdk
mime = application/x-vmdk-disk
0:8 = "KDMV" 01 00 00 00 | "KDMV" 02 00 00 00 | "KDMV" 03 00 00 00

[VMware VMDK disk descriptor]
extension = .vmdk
mime = text/plain
0:21 = "# Disk DescriptorFile"

; VirtualBox: the text line before the magic varies with the program that made the disk.
[VirtualBox VDI disk image]
extension = .vdi
mime = application/x-vdi-disk
64:4 = 7F 10 DA BE

; Virtual PC and Hyper-V. A dynamic VHD keeps a copy of its footer ("conectix") at the start;
; a fixed one is raw sectors followed by the footer alone.
[Microsoft VHD disk image]
extension = .vhd
mime = application/x-vhd-disk ; file says application/x-virtualbox-vhd, an alias of it
0:8 = "conectix"

[Microsoft VHD disk image]
extension = .vhd
mime = application/x-vhd-disk ; file says application/x-virtualbox-vhd, an alias of it
-512:8 = "conectix"

[Microsoft VHDX disk image]
extension = .vhdx
mime = application/x-vhdx-disk
0:8 = "vhdxfile"

; Parallels: the signature of the old format or of the one with extensions.
[Parallels disk image]
extension = .hdd
mime = application/x-parallels-disk ; no registry names it; the x- form of its name
0:16 = "WithoutFreeSpace" | "WithouFreSpacExt"

; Compressed loop images (cloop): a shell script that mounts the image, then the format
; version it names.
[cloop compressed image]
extension = .cloop
mime = application/x-cloop ; no registry names it; the x- form of its name
0:23 = "#!/bin/sh" 0A "#V2.0 Format" 0A

; Partition tables. GPT: the header's signature and revision 1.0 in the second 512-byte sector.
[GPT partition table]
extension = .img
mime = application/x-raw-disk-image
512:12 = "EFI PART" 00 00 01 00

; Apple partition map: the driver descriptor ("ER", 512-byte blocks) in block 0, the first map
; entry ("PM") in block 1.
[Apple partition map]
extension = .img
mime = application/x-apple-diskimage
0:4 = "ER" 02 00
512:4 = "PM" 00 00
#optional

; Sun's VTOC label: its sanity word at 188 and the label magic DABE at 508.
[Sun disk label]
extension = .img
mime = application/x-raw-disk-image
188:4 = 60 0D DE EE
508:2 = DA BE
#optional

; A BSD disklabel in the second 512-byte sector, with its magic at both ends of the header.
[BSD disk label]
extension = .img
mime = application/x-raw-disk-image
64:4 = 57 45 56 82
196:4 = 57 45 56 82
#optional

; SGI's disk volume header.
[SGI disk volume header]
extension = .img
mime = application/x-raw-disk-image
0:4 = 0B E5 A9 41

; File systems. The boot sector of FAT and NTFS volumes: a jump instruction, the file system's
; name in the boot record, and the boot signature.
[FAT12 file system]
extension = .img
mime = application/x-raw-disk-image
0:1 = EB | E9
54:8 = "FAT12   "
510:2 = 55 AA
#optional

[FAT16 file system]
extension = .img
mime = application/x-raw-disk-image
0:1 = EB | E9
54:8 = "FAT16   "
510:2 = 55 AA
#optional

[FAT32 file system]
extension = .img
mime = application/x-raw-disk-image
0:1 = EB | E9
82:8 = "FAT32   "
510:2 = 55 AA
#optional

[NTFS file system]
extension = .img
mime = application/x-raw-disk-image
0:1 = EB
3:8 = "NTFS    "
#optional

[exFAT file system]
extension = .img
mime = application/x-raw-disk-image
0:1 = EB
3:8 = "EXFAT   "
#optional

; e2image's metadata images of ext2/3/4 file systems: magic number and descriptor. They hold
; the file system's superblock where the file system has it, so they come first.
[e2image file-system metadata]
extension = .e2i
mime = application/x-e2image ; no registry names it; the x- form of its tool's name
0:18 = 10 B7 2B 7F "Ext2 Image 1.0"

; ext2, ext3 and ext4 share the superblock at 1024: its magic, then a valid state (clean or
; with errors) and error behaviour (continue, read-only, panic).
[Linux ext2/3/4 file system]
extension = .img
mime = application/x-raw-disk-image
1080:6 = 53 EF 01 00 01 00 | 53 EF 01 00 02 00 | 53 EF 01 00 03 00 | 53 EF 02 00 01 00 | 53 EF 02 00 02 00 | 53 EF 02 00 03 00

; Minix: the superblock at 1024. Versions 1 and 2 (14- or 30-character names) keep their magic at
; 16 followed by the valid state; version 3 at 24, followed by a padding word and the block size.
[Minix file system]
extension = .img
mime = application/x-raw-disk-image
1040:4 = 7F 13 01 00 | 8F 13 01 00 | 68 24 01 00 | 78 24 01 00

[Minix file system]
extension = .img
mime = application/x-raw-disk-image
1048:6 = 5A 4D 00 00 00 04

; Apple HFS: the master directory block at 1024 ("BD") with its volume bitmap starting at block 3,
; where every HFS formatter puts it. HFS+ and its case-sensitive HFSX: signature and version.
[HFS file system]
extension = .hfs
mime = application/x-apple-diskimage
1024:2 = "BD"
1038:2 = 00 03
#optional

[HFS+ file system]
extension = .hfs
mime = application/x-apple-diskimage
1024:4 = "H+" 00 04 | "HX" 00 05

; APFS: the container superblock's object type (1, a container superblock) and its magic.
[APFS container]
extension = .img
mime = application/x-raw-disk-image
24:4 = 01 00 00 80
32:4 = "NXSB"
#optional

[XFS file system]
extension = .img
mime = application/x-raw-disk-image
0:4 = "XFSB"

[F2FS file system]
extension = .img
mime = application/x-raw-disk-image
1024:4 = 10 20 F5 F2

[EROFS file system]
extension = .img
mime = application/x-raw-disk-image
1024:4 = E2 E1 F5 E0

; NILFS2: the superblock at 1024 with revision 2.0 and the magic 3434.
[NILFS2 file system]
extension = .img
mime = application/x-raw-disk-image
1024:8 = 02 00 00 00 00 00 34 34

; Read-only file systems of embedded Linux and of installers; squashfs also holds snap packages
; and live systems.
[squashfs file system]
extension = .sqfs
mime = application/vnd.squashfs
0:4 = "hsqs" | "sqsh"

[cramfs file system]
extension = .cramfs
mime = application/x-cramfs ; no registry names it; the x- form of its name
0:4 = 45 3D CD 28 | 28 CD 3D 45

[romfs file system]
extension = .img
mime = application/x-raw-disk-image
0:8 = "-rom1fs-"

; Flash file systems. JFFS2: the node magic 1985 and the type of the first node (clean marker,
; directory entry or inode), in either byte order. UBIFS: the node magic. UBI: an erase
; counter header, version 1.
[JFFS2 file system]
extension = .jffs2
mime = application/x-raw-disk-image
0:4 = 85 19 03 20 | 85 19 01 E0 | 85 19 02 E0 | 19 85 20 03 | 19 85 E0 01 | 19 85 E0 02

[UBIFS file system]
extension = .ubifs
mime = application/x-raw-disk-image
0:4 = 31 18 10 06

[UBI image]
extension = .ubi
mime = application/x-raw-disk-image
0:5 = "UBI#" 01

; partclone's images of the used blocks of a file system (Clonezilla's format).
[partclone image]
extension = .img
mime = application/x-partclone ; no registry names it; the x- form of its tool's name
0:16 = "partclone-image" 00

; The hash device of dm-verity: its superblock's signature and version 1.
[dm-verity hash device]
extension = .img
mime = application/x-raw-disk-image
0:12 = "verity" 00 00 01 00 00 00

; Tools' copies of file-system metadata: e2fsprogs' undo files and XFS metadata dumps.
[e2fsprogs undo file]
extension = .e2undo
mime = application/x-e2undo ; no registry names it; the x- form of its tool's name
0:8 = "E2UNDO02"

[XFS metadata dump]
extension = .md
mime = application/x-xfs-metadump ; no registry names it; the x- form of its tool's name
0:4 = "XFSM"

; The map file GNU ddrescue keeps of a rescued disk.
[ddrescue map file]
extension = .map
mime = text/plain
0:34 = "# Mapfile. Created by GNU ddrescue"

; LUKS encrypted volume header, version 1 or 2.
[LUKS encrypted volume]
extension = .luks
mime = application/x-raw-disk-image
0:8 = "LUKS" BA BE 00 01 | "LUKS" BA BE 00 02

; Linux swap: the signature ends the first 4 KiB page.
[Linux swap space]
extension = .swap
mime = application/x-raw-disk-image
4086:10 = "SWAPSPACE2" | "SWAP-SPACE"

; A DOS partition table: only the boot signature and a valid status byte of the first entry,
; so it is tried after every file system whose boot sector also ends with 55 AA.
#last_start
[DOS/MBR partition table]
extension = .img
mime = application/x-raw-disk-image
510:2 = 55 AA
446:1 = 00 | 80
#optional
#last_end
