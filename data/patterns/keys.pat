; Keys, certificates, signatures and encrypted data.
#format_group Data

; Text with a PEM-style armour line: "-----BEGIN " and the label of what follows. The whole
; first line, dashes after the label included, is the signature, so that a label is never
; taken for the start of a longer one ("PRIVATE KEY" and "PRIVATE KEY BLOCK").

[PEM certificate]
extension = .pem
mime = application/x-x509-ca-cert
0:27 = "-----BEGIN CERTIFICATE-----"

[PEM trusted certificate]
extension = .pem
mime = application/x-x509-ca-cert
0:35 = "-----BEGIN TRUSTED CERTIFICATE-----"

[PEM certificate request]
extension = .csr
mime = application/pkcs10
0:35 = "-----BEGIN CERTIFICATE REQUEST-----"

[PEM revocation list]
extension = .crl
mime = application/pkix-crl
0:24 = "-----BEGIN X509 CRL-----"

[PEM private key]
extension = .pem
mime = application/x-pem-key ; no registry names it; the x- form of its name
0:27 = "-----BEGIN PRIVATE KEY-----"

[PEM encrypted private key]
extension = .pem
mime = application/x-pem-key ; no registry names it; the x- form of its name
0:37 = "-----BEGIN ENCRYPTED PRIVATE KEY-----"

[PEM RSA private key]
extension = .pem
mime = application/x-pem-key ; no registry names it; the x- form of its name
0:31 = "-----BEGIN RSA PRIVATE KEY-----"

[PEM EC private key]
extension = .pem
mime = application/x-pem-key ; no registry names it; the x- form of its name
0:30 = "-----BEGIN EC PRIVATE KEY-----"

[PEM DSA private key]
extension = .pem
mime = application/x-pem-key ; no registry names it; the x- form of its name
0:31 = "-----BEGIN DSA PRIVATE KEY-----"

[PEM public key]
extension = .pem
mime = application/x-pem-key ; no registry names it; the x- form of its name
0:26 = "-----BEGIN PUBLIC KEY-----"

[PEM RSA public key]
extension = .pem
mime = application/x-pem-key ; no registry names it; the x- form of its name
0:30 = "-----BEGIN RSA PUBLIC KEY-----"

[PEM PKCS#7 data]
extension = .p7b
mime = application/x-pkcs7-certificates
0:21 = "-----BEGIN PKCS7-----"

[PEM CMS data]
extension = .p7m
mime = application/pkcs7-mime
0:19 = "-----BEGIN CMS-----"

[PEM DH parameters]
extension = .pem
mime = application/x-pem-key ; no registry names it; the x- form of its name
0:29 = "-----BEGIN DH PARAMETERS-----"

[PEM DH parameters]
extension = .pem
mime = application/x-pem-key ; no registry names it; the x- form of its name
0:35 = "-----BEGIN X9.42 DH PARAMETERS-----"

[PEM EC parameters]
extension = .pem
mime = application/x-pem-key ; no registry names it; the x- form of its name
0:29 = "-----BEGIN EC PARAMETERS-----"

[PEM DSA parameters]
extension = .pem
mime = application/x-pem-key ; no registry names it; the x- form of its name
0:30 = "-----BEGIN DSA PARAMETERS-----"

[OpenSSH private key]
extension = !
mime = application/x-pem-key ; no registry names it; the x- form of its name
0:35 = "-----BEGIN OPENSSH PRIVATE KEY-----"

[OpenSSH signature]
extension = .sig
mime = text/plain
0:29 = "-----BEGIN SSH SIGNATURE-----"

[OpenPGP armoured public key]
extension = .asc
mime = application/pgp-keys
0:36 = "-----BEGIN PGP PUBLIC KEY BLOCK-----"

[OpenPGP armoured private key]
extension = .asc
mime = application/pgp-keys
0:37 = "-----BEGIN PGP PRIVATE KEY BLOCK-----"

[OpenPGP armoured signature]
extension = .asc
mime = application/pgp-signature
0:29 = "-----BEGIN PGP SIGNATURE-----"

[OpenPGP armoured message]
extension = .asc
mime = application/pgp-encrypted
0:27 = "-----BEGIN PGP MESSAGE-----"

[OpenPGP clear-signed message]
extension = .asc
mime = text/plain
0:34 = "-----BEGIN PGP SIGNED MESSAGE-----"

[age armoured encrypted data]
extension = .age
mime = application/vnd.age
0:34 = "-----BEGIN AGE ENCRYPTED FILE-----"

; SSH public keys and certificates in OpenSSH's one-line form: the key type, a blank and the
; base64 text, whose first characters encode the length of that same type name.
[OpenSSH public key]
extension = .pub
mime = text/plain
0:16 = "ssh-ed25519 AAAA"

[OpenSSH public key]
extension = .pub
mime = text/plain
0:12 = "ssh-rsa AAAA"

[OpenSSH public key]
extension = .pub
mime = text/plain
0:12 = "ssh-dss AAAA"

[OpenSSH public key]
extension = .pub
mime = text/plain
0:24 = "ecdsa-sha2-nistp256 AAAA" | "ecdsa-sha2-nistp384 AAAA" | "ecdsa-sha2-nistp521 AAAA"

[OpenSSH certificate]
extension = .pub
mime = text/plain
0:33 = "ssh-ed25519-cert-v01@openssh.com "

[OpenSSH certificate]
extension = .pub
mime = text/plain
0:29 = "ssh-rsa-cert-v01@openssh.com "

[OpenSSH certificate]
extension = .pub
mime = text/plain
0:41 = "ecdsa-sha2-nistp256-cert-v01@openssh.com " | "ecdsa-sha2-nistp384-cert-v01@openssh.com " | "ecdsa-sha2-nistp521-cert-v01@openssh.com "

[SSH2 public key]
extension = .pub
mime = text/plain
0:31 = "---- BEGIN SSH2 PUBLIC KEY ----"

[OpenSSH revocation list]
extension = .krl
mime = application/x-openssh-krl ; no registry names it; the x- form of its name
0:8 = "SSHKRL" 0A 00

[PuTTY private key]
extension = .ppk
mime = application/x-putty-private-key ; file's name; no registry has one
0:23 = "PuTTY-User-Key-File-2: " | "PuTTY-User-Key-File-3: "

; Binary OpenPGP packets. An old-format packet header (tag and length type in one byte, the
; length in 1 or 2 bytes) is followed by the packet's version and fields at fixed places:
; keys give version 4, a 4-byte creation time and a signing-capable algorithm (RSA 1, DSA 17,
; ECDSA 19, EdDSA 22).
[OpenPGP public key]
extension = .gpg
mime = application/pgp-keys
0:1 = 98
2:1 = 04
7:1 = 01 | 11 | 13 | 16
#optional

[OpenPGP public key]
extension = .gpg
mime = application/pgp-keys
0:1 = 99
3:1 = 04
8:1 = 01 | 11 | 13 | 16
#optional

[OpenPGP secret key]
extension = .gpg
mime = application/pgp-keys
0:1 = 94
2:1 = 04
7:1 = 01 | 11 | 13 | 16
#optional

[OpenPGP secret key]
extension = .gpg
mime = application/pgp-keys
0:1 = 95
3:1 = 04
8:1 = 01 | 11 | 13 | 16
#optional

; A detached signature: version 4, signature type binary or text, a signing algorithm and a
; hash (SHA-1, SHA-256, SHA-384, SHA-512, SHA-224).
[OpenPGP signature]
extension = .sig
mime = application/pgp-signature
0:1 = 88
2:2 = 04 00 | 04 01
4:1 = 01 | 11 | 13 | 16
5:1 = 02 | 08 | 09 | 0A | 0B
#optional

[OpenPGP signature]
extension = .sig
mime = application/pgp-signature
0:1 = 89
3:2 = 04 00 | 04 01
5:1 = 01 | 11 | 13 | 16
6:1 = 02 | 08 | 09 | 0A | 0B
#optional

; The same packets with a new-format header (tag in the low six bits of C0 and up), which
; Sequoia writes: a length of one byte below C0, else of two bytes; keys of version 4 (5 and 6
; of the newer standards alike) and the Ed25519 and Ed448 algorithms of version 6 (1B, 1C).
[OpenPGP public key]
extension = .gpg
mime = application/pgp-keys
0:1 = C6
2:1 = 04 | 05 | 06
7:1 = 01 | 11 | 13 | 16 | 1B | 1C
#optional

[OpenPGP public key]
extension = .gpg
mime = application/pgp-keys
0:1 = C6
3:1 = 04 | 05 | 06
8:1 = 01 | 11 | 13 | 16 | 1B | 1C
#optional

[OpenPGP secret key]
extension = .gpg
mime = application/pgp-keys
0:1 = C5
2:1 = 04 | 05 | 06
7:1 = 01 | 11 | 13 | 16 | 1B | 1C
#optional

[OpenPGP secret key]
extension = .gpg
mime = application/pgp-keys
0:1 = C5
3:1 = 04 | 05 | 06
8:1 = 01 | 11 | 13 | 16 | 1B | 1C
#optional

[OpenPGP signature]
extension = .sig
mime = application/pgp-signature
0:1 = C2
2:2 = 04 00 | 04 01
4:1 = 01 | 11 | 13 | 16
5:1 = 02 | 08 | 09 | 0A | 0B
#optional

[OpenPGP signature]
extension = .sig
mime = application/pgp-signature
0:1 = C2
3:2 = 04 00 | 04 01
5:1 = 01 | 11 | 13 | 16
6:1 = 02 | 08 | 09 | 0A | 0B
#optional

; Encrypted messages start with the session key: sealed with a passphrase (version 4, a
; cipher, an S2K specifier) or with a public key (version 3, key ID, RSA, Elgamal or ECDH).
[OpenPGP encrypted data]
extension = .gpg
mime = application/pgp-encrypted
0:3 = 8C 0D 04
3:1 = 07 | 08 | 09
4:1 = 00 | 01 | 03
#optional

[OpenPGP encrypted data]
extension = .gpg
mime = application/pgp-encrypted
0:1 = 84
2:1 = 03
11:1 = 01 | 10 | 12
#optional

[OpenPGP encrypted data]
extension = .gpg
mime = application/pgp-encrypted
0:1 = 85
3:1 = 03
12:1 = 01 | 10 | 12
#optional

; GnuPG's exported owner trust (gpg --export-ownertrust).
[GnuPG owner trust list]
extension = .txt
mime = text/plain
0:30 = "# List of assigned trustvalues"

; GnuPG's own files: the keybox (a first blob of type 1, version 1, then "KBXf") and the trust
; database.
[GnuPG keybox]
extension = .kbx
mime = application/x-gnupg-keybox ; no registry names it; the x- form of its name
4:2 = 01 01
8:4 = "KBXf"
#optional

[GnuPG trust database]
extension = .gpg
mime = application/x-gnupg-trustdb ; no registry names it; the x- form of its name
0:4 = 01 "gpg"

[age encrypted data]
extension = .age
mime = application/vnd.age
0:22 = "age-encryption.org/v1" 0A

; Files encrypted by "openssl enc" with a salt: the marker, then the 8-byte salt.
[OpenSSL encrypted data]
extension = .enc
mime = application/x-openssl-enc ; no registry names it; the x- form of its name
0:8 = "Salted__"

; An age identity file: age-keygen's comment lines before the secret key.
[age identity]
extension = .txt
mime = text/plain
0:11 = "# created: "

; A GnuPG revocation certificate as gpg stores it in openpgp-revocs.d: text before the armour.
[OpenPGP revocation certificate]
extension = .rev
mime = application/pgp-keys
0:32 = "This is a revocation certificate"

; minisign and signify keys: one line of untrusted comment naming the tool and the key.
[minisign public key]
extension = .pub
mime = text/plain
0:38 = "untrusted comment: minisign public key"

[minisign secret key]
extension = .key
mime = text/plain
0:48 = "untrusted comment: minisign encrypted secret key"

[signify public key]
extension = .pub
mime = text/plain
0:37 = "untrusted comment: signify public key"

[signify secret key]
extension = .sec
mime = text/plain
0:37 = "untrusted comment: signify secret key"

; Their signatures: minisign names itself, signify names the public key to verify with.
; (minisign's ".minisig" is longer than an extension may be.)
[minisign signature]
extension = !
mime = text/plain
0:53 = "untrusted comment: signature from minisign secret key"

[signify signature]
extension = .sig
mime = text/plain
0:31 = "untrusted comment: verify with "

; OpenVPN's static keys: comment lines naming the key size, then the armour.
[OpenVPN static key]
extension = .key
mime = text/plain
0:31 = "#" 0A "# 2048 bit OpenVPN static key"

; UEFI signature lists (the secure-boot databases db, KEK, PK): the first list's type is the
; GUID of X.509 certificates or of SHA-256 hashes.
[UEFI signature list]
extension = .esl
mime = application/x-efi-signature-list ; no registry names it; the x- form of its name
0:16 = A1 59 C0 A5 E4 94 A7 4A 87 B5 AB 15 5C 2B F0 72 | 26 16 C4 C1 4C 50 92 40 AC A9 41 F9 36 93 43 28

; Java key stores: magic and version 2.
[Java key store]
extension = .jks
mime = application/x-java-keystore
0:8 = FE ED FE ED 00 00 00 02

[Java JCEKS key store]
extension = .jceks
mime = application/x-java-jce-keystore
0:8 = CE CE CE CE 00 00 00 02

; Microsoft's key formats: a PVK private key (magic, reserved zero) and the key blobs of
; CryptoAPI (private or public key blob, version 2, then "RSA2" or "RSA1").
[Microsoft PVK private key]
extension = .pvk
mime = application/x-ms-pvk ; no registry names it; the x- form of its name
0:8 = 1E F1 B5 B0 00 00 00 00

[Microsoft RSA key blob]
extension = .blob
mime = application/x-ms-key-blob ; no registry names it; the x- form of its name
0:4 = 07 02 00 00 | 06 02 00 00
8:4 = "RSA2" | "RSA1"
#optional

; DER-encoded X.509 structures. A certificate is a SEQUENCE (long length form) holding the
; to-be-signed SEQUENCE, which opens with the explicit version 3 tag; with a short
; certificate the inner length takes one byte less.
[DER certificate]
extension = .der
mime = application/pkix-cert
0:2 = 30 82
4:2 = 30 82
8:5 = A0 03 02 01 02
#optional

[DER certificate]
extension = .der
mime = application/pkix-cert
0:2 = 30 82
4:2 = 30 81
7:5 = A0 03 02 01 02
#optional

; A certificate request: the request info SEQUENCE opens with version 0.
[DER certificate request]
extension = .csr
mime = application/pkcs10
0:2 = 30 82
4:2 = 30 82
8:4 = 02 01 00 30
#optional

[DER certificate request]
extension = .csr
mime = application/pkcs10
0:2 = 30 81
3:1 = 30
5:4 = 02 01 00 30
#optional

; PKCS#8 private keys: version 0, then the algorithm identifier of RSA, EC or Ed25519.
[DER private key]
extension = .der
mime = application/pkcs8
0:2 = 30 82
4:20 = 02 01 00 30 0D 06 09 2A 86 48 86 F7 0D 01 01 01 05 00 04 82
#optional

[DER private key]
extension = .der
mime = application/pkcs8
0:2 = 30 81
3:12 = 02 01 00 30 13 06 07 2A 86 48 CE 3D
#optional

[DER private key]
extension = .der
mime = application/pkcs8
0:12 = 30 2E 02 01 00 30 05 06 03 2B 65 70

; EC private keys in their own (SEC 1) form: version 1 and the secret as an OCTET STRING of the
; curve's size (P-224 and P-256, secp256k1; P-384 and P-521, whose keys need a longer length).
[DER EC private key]
extension = .der
mime = application/x-der-key ; no registry names it; the x- form of its name
0:7 = 30 ?? 02 01 01 04 1C | 30 ?? 02 01 01 04 20

[DER EC private key]
extension = .der
mime = application/x-der-key ; no registry names it; the x- form of its name
0:8 = 30 81 ?? 02 01 01 04 30 | 30 81 ?? 02 01 01 04 42 | 30 81 ?? 02 01 01 04 41

; RSA and DSA private keys in their own form both open with version 0 and a long integer (the
; modulus, the prime p: 65 bytes for 512 bits, a length in the short form, and more, in the long
; form, for larger keys); an RSA key (PKCS#1) holds nine integers, a DSA key six. How many there
; are is no matter of fixed offsets: the program counts them.
[DER RSA private key]
extension = .der
mime = application/x-der-key ; no registry names it; the x- form of its name
check = der-rsa-key
0:2 = 30 82
4:5 = 02 01 00 02 81 | 02 01 00 02 82 | 02 01 00 02 41
#optional

[DER DSA private key]
extension = .der
mime = application/x-der-key ; no registry names it; the x- form of its name
check = der-dsa-key
0:2 = 30 82
4:5 = 02 01 00 02 81 | 02 01 00 02 82 | 02 01 00 02 41
#optional

; An RSA public key (PKCS#1) is the modulus alone, here of the usual sizes 2048, 3072 and 4096
; bits.
[DER RSA public key]
extension = .der
mime = application/x-der-key ; no registry names it; the x- form of its name
0:9 = 30 82 01 0A 02 82 01 01 00 | 30 82 01 8A 02 82 01 81 00 | 30 82 02 0A 02 82 02 01 00

; EC parameters naming the curve P-256.
[DER EC parameters]
extension = .der
mime = application/x-der-key ; no registry names it; the x- form of its name
0:10 = 06 08 2A 86 48 CE 3D 03 01 07

; Public keys (SubjectPublicKeyInfo) of RSA and Ed25519.
[DER public key]
extension = .der
mime = application/x-der-key ; no registry names it; the x- form of its name
0:2 = 30 82
4:15 = 30 0D 06 09 2A 86 48 86 F7 0D 01 01 01 05 00
#optional

[DER public key]
extension = .der
mime = application/x-der-key ; no registry names it; the x- form of its name
0:12 = 30 2A 30 05 06 03 2B 65 70 03 21 00

; PKCS#12 key stores: version 3 followed by the authenticated safe (of definite or indefinite
; length).
[PKCS#12 key store]
extension = .p12
mime = application/pkcs12
0:2 = 30 82
4:5 = 02 01 03 30 82 | 02 01 03 30 80
#optional

; PKCS#7/CMS signed data: a content-type OID of id-signedData after the outer SEQUENCE.
[PKCS#7 signed data]
extension = .p7s
mime = application/pkcs7-signature
0:2 = 30 82
4:11 = 06 09 2A 86 48 86 F7 0D 01 07 02
#optional

; The same with the outer SEQUENCE's other length forms: of indefinite length, as a signer that
; streams its input writes it (BER, openssl cms -stream), and of one or three length bytes.
[PKCS#7 signed data]
extension = .p7s
mime = application/pkcs7-signature
0:2 = 30 80
2:11 = 06 09 2A 86 48 86 F7 0D 01 07 02
#optional

[PKCS#7 signed data]
extension = .p7s
mime = application/pkcs7-signature
0:2 = 30 81
3:11 = 06 09 2A 86 48 86 F7 0D 01 07 02
#optional

[PKCS#7 signed data]
extension = .p7s
mime = application/pkcs7-signature
0:2 = 30 83
5:11 = 06 09 2A 86 48 86 F7 0D 01 07 02
#optional

; Other CMS content types, whose outer SEQUENCE usually fits a one-byte length: plain data,
; digested data and encrypted data; enveloped data (encrypted for a certificate's key) is longer.
[PKCS#7 data]
extension = .p7m
mime = application/pkcs7-mime
0:1 = 30
2:11 = 06 09 2A 86 48 86 F7 0D 01 07 01
#optional

[PKCS#7 digested data]
extension = .p7m
mime = application/pkcs7-mime
0:1 = 30
2:11 = 06 09 2A 86 48 86 F7 0D 01 07 05
#optional

[PKCS#7 encrypted data]
extension = .p7m
mime = application/pkcs7-mime
0:1 = 30
2:11 = 06 09 2A 86 48 86 F7 0D 01 07 06
#optional

[PKCS#7 enveloped data]
extension = .p7m
mime = application/pkcs7-mime
0:2 = 30 82
4:11 = 06 09 2A 86 48 86 F7 0D 01 07 03
#optional
