; Formats named by what their container holds: ZIP archives by their members, OLE2 compound
; files by their streams, storages and root class, XML documents by their root element, TIFF
; files by the tags of their first image directory. Each format here still begins with its
; container's signature; the container stage then looks inside (see the guide in main.pat), and
; a file that fails every requirement here keeps the container's own name, declared further on.
; Within a family the more specific kind comes first: a macro-enabled workbook before a plain
; one, a template before its document.

#format_group Documents

; Office Open XML packages name their main part's content type in "[Content_Types].xml"; the
; kinds differ only there (a template is a document with another content type).
[Word macro-enabled document]
extension = .docm
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" 0..8138:"application/vnd.ms-word.document.macroEnabled.main+xml"

[Word macro-enabled template]
extension = .dotm
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" 0..8130:"application/vnd.ms-word.template.macroEnabledTemplate.main+xml"

[Word template]
extension = .dotx
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" 0..8112:"application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml"

[Word document]
extension = .docx
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" 0..8112:"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"

[Excel binary workbook]
extension = .xlsb
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" 0..8137:"application/vnd.ms-excel.sheet.binary.macroEnabled.main"

[Excel macro-enabled workbook]
extension = .xlsm
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" 0..8140:"application/vnd.ms-excel.sheet.macroEnabled.main+xml"

[Excel macro-enabled template]
extension = .xltm
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" 0..8137:"application/vnd.ms-excel.template.macroEnabled.main+xml"

[Excel template]
extension = .xltx
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" 0..8115:"application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml"

[Excel workbook]
extension = .xlsx
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" 0..8118:"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"

[PowerPoint macro presentation]
extension = .pptm
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" 0..8128:"application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml"

[PowerPoint macro template]
extension = .potm
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" 0..8132:"application/vnd.ms-powerpoint.template.macroEnabled.main+xml"

[PowerPoint macro slide show]
extension = .ppsm
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" 0..8131:"application/vnd.ms-powerpoint.slideshow.macroEnabled.main+xml"

[PowerPoint template]
extension = .potx
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" 0..8114:"application/vnd.openxmlformats-officedocument.presentationml.template.main+xml"

[PowerPoint slide show]
extension = .ppsx
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" 0..8113:"application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml"

[PowerPoint presentation]
extension = .pptx
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" 0..8110:"application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"

[Visio macro-enabled drawing]
extension = .vsdm
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" 0..8138:"application/vnd.ms-visio.drawing.macroEnabled.main+xml"

[Visio stencil]
extension = .vssx
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" 0..8151:"application/vnd.ms-visio.stencil.main+xml"

[Visio template]
extension = .vstx
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" 0..8150:"application/vnd.ms-visio.template.main+xml"

[Visio drawing]
extension = .vsdx
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" 0..8151:"application/vnd.ms-visio.drawing.main+xml"

[Office theme]
extension = .thmx
0:4 = "PK" 03 04
zip_member = "theme/theme/themeManager.xml"

; Packages whose content types were not found within the first 8 KiB of the list: the folder of
; their main part still tells the kind.
[Word document]
extension = .docx
0:4 = "PK" 03 04
zip_member = "word/document.xml"

[Excel workbook]
extension = .xlsx
0:4 = "PK" 03 04
zip_member = "xl/workbook.xml"

[PowerPoint presentation]
extension = .pptx
0:4 = "PK" 03 04
zip_member = "ppt/presentation.xml"

[Visio drawing]
extension = .vsdx
0:4 = "PK" 03 04
zip_member = "visio/document.xml"

; OpenXPS differs from XPS by the namespace of its package relations.
[OpenXPS document]
extension = .oxps
0:4 = "PK" 03 04
zip_member = "_rels/.rels" 0..7000:"http://schemas.openxps.org/oxps/v1.0/fixedrepresentation"

[XPS document]
extension = .xps
0:4 = "PK" 03 04
zip_member = "FixedDocumentSequence.fdseq"

[XPS document]
extension = .xps
0:4 = "PK" 03 04
zip_member = "_rels/.rels" 0..7000:"http://schemas.microsoft.com/xps/2005/06/fixedrepresentation"

; A 3MF model names its model part in its relations; the usual name, or the content type.
[3MF model]
extension = .3mf
0:4 = "PK" 03 04
zip_member = "3D/3dmodel.model"

[3MF model]
extension = .3mf
0:4 = "PK" 03 04
zip_member = "[Content_Types].xml" 0..8000:"application/vnd.ms-package.3dmanufacturing-3dmodel+xml"

; Packages with a "mimetype" member whose content names their kind, wherever the member lies.
; Templates first: their media types begin with their documents' ones.
[InDesign markup package]
extension = .idml
0:4 = "PK" 03 04
zip_member = "mimetype" 0:"application/vnd.adobe.indesign-idml-package"

[Hangul HWPX document]
extension = .hwpx
0:4 = "PK" 03 04
zip_member = "mimetype" 0:"application/hwp+zip"

[StarOffice XML text template]
extension = .stw
0:4 = "PK" 03 04
zip_member = "mimetype" 0:"application/vnd.sun.xml.writer.template"

[StarOffice XML sheet template]
extension = .stc
0:4 = "PK" 03 04
zip_member = "mimetype" 0:"application/vnd.sun.xml.calc.template"

[StarOffice XML slides template]
extension = .sti
0:4 = "PK" 03 04
zip_member = "mimetype" 0:"application/vnd.sun.xml.impress.template"

[StarOffice XML drawing template]
extension = .std
0:4 = "PK" 03 04
zip_member = "mimetype" 0:"application/vnd.sun.xml.draw.template"

[OpenDocument master document]
extension = .odm
0:4 = "PK" 03 04
zip_member = "mimetype" 0:"application/vnd.oasis.opendocument.text-master"

[OpenDocument chart]
extension = .odc
0:4 = "PK" 03 04
zip_member = "mimetype" 0:"application/vnd.oasis.opendocument.chart"

[OpenDocument database]
extension = .odb
0:4 = "PK" 03 04
zip_member = "mimetype" 0:"application/vnd.oasis.opendocument.base"

#format_group Archives

; Packages of programs and add-ons, by the member their installers look for.
[Android application bundle]
extension = .aab
0:4 = "PK" 03 04
zip_member = "base/manifest/AndroidManifest.xml"

[Android package]
extension = .apk
0:4 = "PK" 03 04
zip_member = "AndroidManifest.xml"

[iOS application archive]
extension = .ipa
0:4 = "PK" 03 04
zip_member = "Payload/"

[Java web application archive]
extension = .war
0:4 = "PK" 03 04
zip_member = "WEB-INF/"

[Java enterprise archive]
extension = .ear
0:4 = "PK" 03 04
zip_member = "META-INF/application.xml"

[Mozilla add-on]
extension = .xpi
0:4 = "PK" 03 04
zip_member = "install.rdf"

[Mozilla add-on]
extension = .xpi
0:4 = "PK" 03 04
zip_member = "META-INF/mozilla.rsa"

; A wheel's metadata folder is named after the project: "name-version.dist-info".
[Python wheel]
extension = .whl
0:4 = "PK" 03 04
zip_member = "*.dist-info/WHEEL"

[Visual Studio extension]
extension = .vsix
0:4 = "PK" 03 04
zip_member = "extension.vsixmanifest"

[Windows app package]
extension = .appx
0:4 = "PK" 03 04
zip_member = "AppxManifest.xml"

[NuGet package]
extension = .nupkg
0:4 = "PK" 03 04
zip_member = "package/services/metadata/core-properties/"

[LibreOffice extension]
extension = .oxt
0:4 = "PK" 03 04
zip_member = "description.xml"
zip_member = "META-INF/manifest.xml"

[Keyman package]
extension = .kmp
0:4 = "PK" 03 04
zip_member = "kmp.json"

[Web archive collection zipped]
extension = .wacz
0:4 = "PK" 03 04
zip_member = "datapackage.json"
zip_member = "archive/"

[Google Earth placemark archive]
extension = .kmz
0:4 = "PK" 03 04
zip_member = "doc.kml"

; Java archives last among the ZIP kinds: Android and web archives hold a manifest too.
[Java archive]
extension = .jar
0:4 = "PK" 03 04
zip_member = "META-INF/MANIFEST.MF"

#format_group Documents

; OLE2 compound files: the streams each program keeps its document in, or the class of the root
; entry where the streams are not telling (Windows Installer databases and patches).
[Encrypted Office document]
extension = !
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "EncryptionInfo"
ole2_entry = "EncryptedPackage"

[Windows Installer package]
extension = .msi
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_class = 000C1084-0000-0000-C000-000000000046

[Windows Installer patch]
extension = .msp
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_class = 000C1086-0000-0000-C000-000000000046

[Windows Installer transform]
extension = .mst
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_class = 000C1082-0000-0000-C000-000000000046

[Outlook message template]
extension = .oft
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "__properties_version1.0"
ole2_class = 0006F046-0000-0000-C000-000000000046

[Outlook message]
extension = .msg
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "__properties_version1.0"

[Word 97-2003 document]
extension = .doc
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "WordDocument"

[Excel 97-2003 workbook]
extension = .xls
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "Workbook"

; Excel 5 and 95 name the stream "Book".
[Excel 97-2003 workbook]
extension = .xls
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "Book"

[PowerPoint 97-2003 presentation]
extension = .ppt
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "PowerPoint Document"

[Visio 2003-2010 drawing]
extension = .vsd
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "VisioDocument"

[Publisher document]
extension = .pub
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "Quill"

[Hangul HWP 5 document]
extension = .hwp
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "FileHeader"
ole2_entry = "BodyText"

[StarOffice 5 text document]
extension = .sdw
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "StarWriterDocument"

[StarOffice 5 spreadsheet]
extension = .sdc
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "StarCalcDocument"

; StarImpress keeps its slides in the same stream as StarDraw.
[StarOffice 5 drawing]
extension = .sda
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "StarDrawDocument3"

#format_group Data

[Windows thumbnail cache]
extension = .db
0:8 = D0 CF 11 E0 A1 B1 1A E1
ole2_entry = "Catalog"

#format_group Documents

; XML documents by their root element: its local name, its namespace where the kind has one,
; and for flat OpenDocument files the media type on the root. The XML declaration starts each of
; them, in UTF-8 (with or without a byte-order mark) or UTF-16 of either byte order; documents
; without one are left to the plainer definitions further on.

#format_group Images

[SVG image]
extension = .svg
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = svg

#format_group Documents

[Flat OpenDocument text]
extension = .fodt
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = document "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
xml_attribute = mimetype "application/vnd.oasis.opendocument.text"

[Flat OpenDocument spreadsheet]
extension = .fods
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = document "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
xml_attribute = mimetype "application/vnd.oasis.opendocument.spreadsheet"

[Flat OpenDocument presentation]
extension = .fodp
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = document "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
xml_attribute = mimetype "application/vnd.oasis.opendocument.presentation"

[Flat OpenDocument drawing]
extension = .fodg
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = document "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
xml_attribute = mimetype "application/vnd.oasis.opendocument.graphics"

[Word 2003 XML document]
extension = .xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = wordDocument "http://schemas.microsoft.com/office/word/2003/wordml"

[Excel 2003 XML spreadsheet]
extension = .xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = Workbook "urn:schemas-microsoft-com:office:spreadsheet"

[XHTML document]
extension = .xhtml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = html "http://www.w3.org/1999/xhtml"

[DocBook document]
extension = .dbk
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = book "http://docbook.org/ns/docbook"

[DocBook document]
extension = .dbk
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = article "http://docbook.org/ns/docbook"

[TEI document]
extension = .tei
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = TEI "http://www.tei-c.org/ns/1.0"

[FictionBook e-book]
extension = .fb2
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = FictionBook "http://www.gribuser.ru/xml/fictionbook/2.0"

[XFDF form data]
extension = .xfdf
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = xfdf "http://ns.adobe.com/xfdf/"

[MathML document]
extension = .mml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = math "http://www.w3.org/1998/Math/MathML"

[DITA map]
extension = .dita
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = map

[DITA topic]
extension = .dita
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = topic

[DITA topic]
extension = .dita
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = concept

[DITA topic]
extension = .dita
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = task

[DITA topic]
extension = .dita
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = reference

#format_group Data

[RSS feed]
extension = .rss
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = rss

[Atom feed]
extension = .atom
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = feed "http://www.w3.org/2005/Atom"

[KML geographic data]
extension = .kml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = kml

[GPX GPS data]
extension = .gpx
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = gpx

[GML geographic data]
extension = .gml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = FeatureCollection "http://www.opengis.net/gml"

[GML geographic data]
extension = .gml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = FeatureCollection "http://www.opengis.net/gml/3.2"

[ISO 19139 metadata]
extension = .xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = MD_Metadata "http://www.isotc211.org/2005/gmd"

[DIF metadata]
extension = .dif
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = DIF

[XSLT stylesheet]
extension = .xsl
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = stylesheet "http://www.w3.org/1999/XSL/Transform"

[XSLT stylesheet]
extension = .xsl
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = transform "http://www.w3.org/1999/XSL/Transform"

[XML schema]
extension = .xsd
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = schema "http://www.w3.org/2001/XMLSchema"

[WSDL service description]
extension = .wsdl
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = definitions "http://schemas.xmlsoap.org/wsdl/"

[WSDL service description]
extension = .wsdl
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = description "http://www.w3.org/ns/wsdl"

[XML property list]
extension = .plist
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = plist

[OPML outline]
extension = .opml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = opml

[METS metadata]
extension = .xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = mets "http://www.loc.gov/METS/"

[MODS metadata]
extension = .xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = mods "http://www.loc.gov/mods/v3"

[MODS metadata]
extension = .xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = modsCollection "http://www.loc.gov/mods/v3"

[EAD finding aid]
extension = .xml
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = ead

[Maven project]
extension = .pom
0:5 = "<?xml" | EF BB BF "<?" | FF FE "<" 00 "?" | FE FF 00 "<" 00 | "<" 00 "?" 00 "x" | 00 "<" 00 "?" 00
xml_root = project "http://maven.apache.org/POM/4.0.0"

#format_group Images

; Camera raw images that are TIFF files, by the tags of their first image directory: a DNG
; version, or the camera maker. A scanner's or an editor's TIFF has neither.

[DNG raw image]
extension = .dng
0:4 = "II" 2A 00 | "MM" 00 2A
tiff_tag = 50706

[Nikon NEF raw image]
extension = .nef
0:4 = "II" 2A 00 | "MM" 00 2A
tiff_tag = 271 "NIKON"

[Pentax PEF raw image]
extension = .pef
0:4 = "II" 2A 00 | "MM" 00 2A
tiff_tag = 271 "PENTAX"

[Sony ARW raw image]
extension = .arw
0:4 = "II" 2A 00 | "MM" 00 2A
tiff_tag = 271 "SONY"

[Samsung SRW raw image]
extension = .srw
0:4 = "II" 2A 00 | "MM" 00 2A
tiff_tag = 271 "SAMSUNG"

[Kodak DCR raw image]
extension = .dcr
0:4 = "II" 2A 00 | "MM" 00 2A
tiff_tag = 271 "Kodak"

[Epson ERF raw image]
extension = .erf
0:4 = "II" 2A 00 | "MM" 00 2A
tiff_tag = 271 "SEIKO EPSON"

[Hasselblad 3FR raw image]
extension = .3fr
0:4 = "II" 2A 00 | "MM" 00 2A
tiff_tag = 271 "Hasselblad"

[Mamiya MEF raw image]
extension = .mef
0:4 = "II" 2A 00 | "MM" 00 2A
tiff_tag = 271 "Mamiya"

#format_group
