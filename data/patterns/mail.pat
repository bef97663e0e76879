; Mail and messaging.
#format_group Documents

; A patch mailed by "git format-patch": a mbox "From " line with the commit hash and the fixed
; date Git writes there. It comes before mail folders, which share the "From " start.
[Git patch mail]
extension = .patch
mime = text/x-patch ; file says text/x-diff, an alias of it
0:5 = "From "
45:26 = " Mon Sep 17 00:00:00 2001" 0A
#optional

; Single messages (.eml) begin with one of the header fields that transport and mail programs
; put first.
[Mail message]
extension = .eml
mime = message/rfc822
0:14 = "Return-Path: <"

[Mail message]
extension = .eml
mime = message/rfc822
0:15 = "Received: from "

[Mail message]
extension = .eml
mime = message/rfc822
0:14 = "Delivered-To: " | "X-Original-To:"

[Mail message]
extension = .eml
mime = message/rfc822
0:18 = "X-Mozilla-Status: "

[Mail message]
extension = .eml
mime = message/rfc822
0:17 = "MIME-Version: 1.0"

[Mail message]
extension = .eml
mime = message/rfc822
0:13 = "Message-ID: <" | "Message-Id: <"

[Mail message]
extension = .eml
mime = message/rfc822
0:6 = "From: "

[News article]
extension = .nws
mime = message/news
0:12 = "Newsgroups: "

; Outlook personal folders (PST) and offline folders (OST): the magic and the client magic.
[Outlook personal folders]
extension = .pst
mime = application/vnd.ms-outlook ; file's name; no registry has one
0:4 = "!BDN"
8:2 = "SM" | "SO"
#optional

; Transport-neutral encapsulation (winmail.dat).
[TNEF message]
extension = .tnef
mime = application/vnd.ms-tnef
0:4 = 78 9F 3E 22

; LDAP data interchange files may open with their version line.
[LDIF directory data]
extension = .ldif
mime = text/x-ldif
0:11 = "version: 1" 0A

[Mork database]
extension = .msf
mime = application/x-mork ; no registry names it; the x- form of its name
0:19 = "// <!-- <mdb:mork:z"

[vCard contact]
extension = .vcf
mime = text/vcard
0:11 = "BEGIN:VCARD" | "begin:vcard"

[iCalendar data]
extension = .ics
mime = text/calendar
0:15 = "BEGIN:VCALENDAR" | "begin:vcalendar"

; Mail folders: lines "From " open every message, the first at the very start: the envelope
; line names the sender and the date, "From alice@example.org Mon Sep  2 10:00:00 2024". A text
; that merely begins with the word "From" and a blank ("From the authors ...") lacks a weekday
; and a time on its first line; such texts are tried last all the same.
#last_start
[mbox mail folder]
extension = .mbox
mime = application/mbox
0:5 = "From "
6..80:5 = " Mon " | " Tue " | " Wed " | " Thu " | " Fri " | " Sat " | " Sun "
10..100:4 = ":" ?? ?? ":"
#optional
#last_end
