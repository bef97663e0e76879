; Databases, scientific data and serialised data.
#format_group Data

; SQLite's write-ahead log: magic (checksums in little- or big-endian order) and file format
; version 3007000.
[SQLite write-ahead log]
extension = .wal
mime = application/x-sqlite3-wal ; no registry names it; the x- form of its name
0:8 = 37 7F 06 82 00 2D E2 18 | 37 7F 06 83 00 2D E2 18

; Berkeley DB: the access method's magic number at 12 in the metadata page, in the byte order of
; the machine that wrote it.
[Berkeley DB (Hash)]
extension = .db
mime = application/x-berkeley-db ; no registry names it; the x- form of its name
12:4 = 61 15 06 00 | 00 06 15 61

[Berkeley DB (Btree)]
extension = .db
mime = application/x-berkeley-db ; no registry names it; the x- form of its name
12:4 = 62 31 05 00 | 00 05 31 62

[Berkeley DB (Queue)]
extension = .db
mime = application/x-berkeley-db ; no registry names it; the x- form of its name
12:4 = 53 22 04 00 | 00 04 22 53

; The dump format of Berkeley DB's db_dump (also read and written by LMDB's tools).
[Berkeley DB dump]
extension = .dump
mime = text/plain
0:17 = "VERSION=3" 0A "format="

; GNU dbm: the magic number of the old, 32-bit or 64-bit format, or of one with a sync count,
; in the byte order of the machine that wrote it.
[GNU dbm database]
extension = .gdbm
mime = application/x-gdbm
0:4 = CE 9A 57 13 | CD 9A 57 13 | CF 9A 57 13 | D0 9A 57 13 | D1 9A 57 13 | 13 57 9A CE | 13 57 9A CD | 13 57 9A CF | 13 57 9A D0 | 13 57 9A D1

; LMDB: the first meta page (page flags 8) with magic BEEFC0DE and data version 1.
[LMDB database]
extension = .mdb
mime = application/x-lmdb ; no registry names it; the x- form of its name
10:2 = 08 00
16:8 = DE C0 EF BE 01 00 00 00
#optional

; QDBM's Depot hash databases (Villa B+ trees are built on them).
[QDBM database]
extension = .dp
mime = application/x-qdbm ; no registry names it; the x- form of its name
0:9 = "[depot]" 0A 0C

[Tokyo Cabinet database]
extension = .tch
mime = application/x-tokyocabinet-hash ; file's name; no registry has one
0:14 = "ToKyO CaBiNeT" 0A

[Kyoto Cabinet database]
extension = .kch
mime = application/x-kyotocabinet-hash ; no registry names it; the x- form of its name
0:4 = "KC" 0A 00

[TDB database]
extension = .tdb
mime = application/x-tdb ; no registry names it; the x- form of its name
0:10 = "TDB file" 0A 00

; RRDtool: "RRD" and the version of the file layout.
[RRDtool database]
extension = .rrd
mime = application/x-rrd ; no registry names it; the x- form of its name
0:9 = "RRD" 00 "0001" 00 | "RRD" 00 "0003" 00 | "RRD" 00 "0004" 00

[HDF5 data]
extension = .h5
mime = application/x-hdf
0:8 = 89 "HDF" 0D 0A 1A 0A

[HDF4 data]
extension = .hdf
mime = application/x-hdf
0:4 = 0E 03 13 01

; netCDF classic, 64-bit offset and CDF-5 files (netCDF-4 files are HDF5).
[NetCDF data]
extension = .nc
mime = application/x-netcdf
0:4 = "CDF" 01 | "CDF" 02 | "CDF" 05

; FITS: the first header card says the file conforms, right-justified in column 30.
[FITS data]
extension = .fits
mime = application/fits ; file says image/fits, an alias of it
0:30 = "SIMPLE  =                    T"

; NumPy: magic and format version 1.0, 2.0 or 3.0.
[NumPy array]
extension = .npy
mime = application/x-npy ; no registry names it; the x- form of its name
0:8 = 93 "NUMPY" 01 00 | 93 "NUMPY" 02 00 | 93 "NUMPY" 03 00

; MATLAB Level 5 and 7.3 files: a 116-byte text header, then the version and the byte-order
; mark "IM" (or "MI" when written big-endian) at 126.
[MATLAB data]
extension = .mat
mime = application/x-matlab-data ; file's name; no registry has one
0:7 = "MATLAB "
126:2 = "IM" | "MI"
#optional

; ESRI shapefiles (and their index files): file code 9994 big-endian, version 1000
; little-endian.
[ESRI shapefile]
extension = .shp
mime = application/vnd.shp
0:4 = 00 00 27 0A
28:4 = E8 03 00 00
#optional

; Apache Avro object container.
[Avro data]
extension = .avro
mime = application/avro ; no registry names it; the name its project uses
0:4 = "Obj" 01

; Apache Parquet and Arrow files carry their magic at both ends.
[Parquet data]
extension = .parq
mime = application/vnd.apache.parquet ; registered with IANA after the media-types list was made
0:4 = "PAR1"
-4:4 = "PAR1"
#optional

[Arrow data]
extension = .arrow
mime = application/vnd.apache.arrow.file
0:8 = "ARROW1" 00 00
-6:6 = "ARROW1"
#optional

[GRIB data]
extension = .grib
mime = application/x-grib ; file's name; no registry has one
0:4 = "GRIB"
7:1 = 01 | 02
#optional

; Microsoft Access: the first page names the engine, Jet (Access 97 to 2003) or ACE (2007 on).
[Microsoft Access database]
extension = .mdb
mime = application/vnd.ms-access ; file says application/x-msaccess, an alias of it
0:20 = 00 01 00 00 "Standard Jet DB" 00

[Microsoft Access database]
extension = .accdb
mime = application/vnd.ms-access ; file says application/x-msaccess, an alias of it
0:20 = 00 01 00 00 "Standard ACE DB" 00

; Apache ORC: "ORC" opens the file and ends its postscript, before the postscript's length byte.
[ORC data]
extension = .orc
mime = application/x-orc ; no registry names it; the x- form of its name
0:3 = "ORC"
-4:3 = "ORC"
#optional

; Perl's Storable, in network or native byte order.
[Perl Storable data]
extension = .sto
mime = application/x-perl-storable ; no registry names it; the x- form of its name
0:4 = "pst0"

[Apple binary property list]
extension = .plist
mime = application/x-bplist ; no registry names it; the x- form of its name
0:8 = "bplist00"

; Python pickles of protocol 4 and 5 open with the protocol and a FRAME opcode.
[Python pickle]
extension = .pkl
mime = application/x-python-pickle ; no registry names it; the x- form of its name
0:3 = 80 04 95 | 80 05 95

; OpenStreetMap's PBF: the first blob header's length, then its type string "OSMHeader".
[OpenStreetMap PBF data]
extension = .pbf
mime = application/x-osm-pbf ; no registry names it; the x- form of its name
0:4 = 00 00 00 0D | 00 00 00 0E
4:11 = 0A 09 "OSMHeader"
#optional

; BUFR weather observations: the indicator and the edition (2 to 4).
[BUFR data]
extension = .bufr
mime = application/x-bufr ; no registry names it; the x- form of its name
0:4 = "BUFR"
7:1 = 02 | 03 | 04
#optional

; CBOR that marks itself with the self-described tag 55799.
[CBOR data]
extension = .cbor
mime = application/cbor
0:3 = D9 D9 F7

; SPSS data files: system files, plain or compressed with zlib, and portable files.
[SPSS system file]
extension = .sav
mime = application/x-spss-sav
0:4 = "$FL2" | "$FL3"

[SPSS portable file]
extension = .por
mime = application/x-spss-por
0:20 = "ASCII SPSS PORT FILE"

; Stata datasets: an XML-like opening tag since format 117, before it the format number
; (113 to 115), the byte order (1 big-, 2 little-endian) and file type 1.
[Stata dataset]
extension = .dta
mime = application/x-stata-dta ; no registry names it; the x- form of its name
0:11 = "<stata_dta>"

[Stata dataset]
extension = .dta
mime = application/x-stata-dta ; no registry names it; the x- form of its name
0:4 = 71 01 01 00 | 72 01 01 00 | 73 01 01 00 | 71 02 01 00 | 72 02 01 00 | 73 02 01 00

; Medical images. NIfTI-1: header size 348, then the magic at 344 of a single file ("n+1") or
; of a header beside its image ("ni1"); NIfTI-2: header size 540 and its magic at 4. DICOM:
; "DICM" after the 128-byte preamble.
[NIfTI-1 image]
extension = .nii
mime = image/x.nifti ; file's name, in the x. tree of unregistered names; no registry has one
0:4 = 5C 01 00 00
344:4 = "n+1" 00 | "ni1" 00
#optional

[NIfTI-2 image]
extension = .nii
mime = image/x.nifti ; file's name, in the x. tree of unregistered names; no registry has one
0:8 = 1C 02 00 00 "n+2" 00 | 1C 02 00 00 "ni2" 00

[DICOM medical image]
extension = .dcm
mime = application/dicom
128:4 = "DICM"

; The text dump of an SQLite database (sqlite3's .dump).
[SQLite SQL dump]
extension = .sql
mime = application/sql
0:24 = "PRAGMA foreign_keys=OFF;"

; Genomics: SAM alignments (text with its header line), CRAM (version 2 or 3), BAM indexes,
; VCF variant calls and uncompressed BCF. (BAM and compressed BCF are BGZF streams.)
[SAM alignment data]
extension = .sam
mime = text/plain
0:7 = "@HD" 09 "VN:"

[CRAM alignment data]
extension = .cram
mime = application/x-cram ; no registry names it; the x- form of its name
0:5 = "CRAM" 02 | "CRAM" 03

[BAM index]
extension = .bai
mime = application/x-bam-index ; no registry names it; the x- form of its name
0:4 = "BAI" 01

[VCF variant data]
extension = .vcf
mime = text/plain
0:16 = "##fileformat=VCF"

[BCF variant data]
extension = .bcf
mime = application/x-bcf ; no registry names it; the x- form of its name
0:4 = "BCF" 02

; Sequence alignments and profiles: Clustal and Stockholm alignments, HMMER 3 profiles and
; the binary profile databases hmmpress makes of them.
[Clustal alignment]
extension = .aln
mime = text/plain
0:7 = "CLUSTAL"

[Stockholm alignment]
extension = .sto
mime = text/plain
0:15 = "# STOCKHOLM 1.0"

[HMMER profile]
extension = .hmm
mime = text/plain
0:7 = "HMMER3/"

[HMMER pressed profiles]
extension = .h3m
mime = application/x-hmmer-pressed ; no registry names it; the x- form of its name
0:4 = BA ED ED E8

[Java serialized data]
extension = .ser
mime = application/java-serialized-object
0:4 = AC ED 00 05

; dBase tables: the version byte (dBase III with or without memo, dBase IV, FoxPro, Visual FoxPro)
; and reserved bytes that are zero. The first is a weak signature, so it is tried last.
#last_start
[dBase table]
extension = .dbf
mime = application/vnd.dbf ; registered; shared-mime-info says application/x-dbf
0:1 = 03 | 83 | 8B | 8E | F5 | 30 | 31 | 32 | 04
12:16 = -
#optional
#last_end
