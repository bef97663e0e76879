; Scripts named by their interpreter line ("#!" and the interpreter's path, directly or
; through env), followed by a blank or the line end. Interpreter names with version digits
; (python3, perl5.36, lua5.4) are matched on their stem followed by a digit.
#format_group Text

[POSIX shell script]
kind = shell
extension = .sh
mime = application/x-shellscript
0:10 = "#!/bin/sh" 0A | "#!/bin/sh " | "#!/bin/sh" 0D | "#!/bin/sh" 09

[POSIX shell script]
kind = shell
extension = .sh
mime = application/x-shellscript
0:11 = "#! /bin/sh" 0A | "#! /bin/sh " | "#! /bin/sh" 0D | "#! /bin/sh" 09

[POSIX shell script]
kind = shell
extension = .sh
mime = application/x-shellscript
0:18 = "#!/usr/bin/env sh" 0A | "#!/usr/bin/env sh " | "#!/usr/bin/env sh" 0D | "#!/usr/bin/env sh" 09

[Bash script]
kind = shell
extension = .sh
mime = application/x-shellscript
0:12 = "#!/bin/bash" 0A | "#!/bin/bash " | "#!/bin/bash" 0D | "#!/bin/bash" 09

[Bash script]
kind = shell
extension = .sh
mime = application/x-shellscript
0:16 = "#!/usr/bin/bash" 0A | "#!/usr/bin/bash " | "#!/usr/bin/bash" 0D | "#!/usr/bin/bash" 09

[Bash script]
kind = shell
extension = .sh
mime = application/x-shellscript
0:20 = "#!/usr/bin/env bash" 0A | "#!/usr/bin/env bash " | "#!/usr/bin/env bash" 0D | "#!/usr/bin/env bash" 09

[Zsh script]
kind = shell
extension = .zsh
mime = application/x-shellscript
0:11 = "#!/bin/zsh" 0A | "#!/bin/zsh " | "#!/bin/zsh" 0D | "#!/bin/zsh" 09

[Zsh script]
kind = shell
extension = .zsh
mime = application/x-shellscript
0:19 = "#!/usr/bin/env zsh" 0A | "#!/usr/bin/env zsh " | "#!/usr/bin/env zsh" 0D | "#!/usr/bin/env zsh" 09

[Korn shell script]
kind = shell
extension = .ksh
mime = application/x-shellscript
0:11 = "#!/bin/ksh" 0A | "#!/bin/ksh " | "#!/bin/ksh" 0D | "#!/bin/ksh" 09

[Korn shell script]
kind = shell
extension = .ksh
mime = application/x-shellscript
0:19 = "#!/usr/bin/env ksh" 0A | "#!/usr/bin/env ksh " | "#!/usr/bin/env ksh" 0D | "#!/usr/bin/env ksh" 09

[C shell script]
extension = .csh
mime = application/x-csh
0:11 = "#!/bin/csh" 0A | "#!/bin/csh " | "#!/bin/csh" 0D | "#!/bin/csh" 09

[C shell script]
extension = .csh
mime = application/x-csh
0:12 = "#!/bin/tcsh" 0A | "#!/bin/tcsh " | "#!/bin/tcsh" 0D | "#!/bin/tcsh" 09

[fish script]
extension = .fish
mime = application/x-shellscript
0:16 = "#!/usr/bin/fish" 0A | "#!/usr/bin/fish " | "#!/usr/bin/fish" 0D | "#!/usr/bin/fish" 09

[fish script]
extension = .fish
mime = application/x-shellscript
0:20 = "#!/usr/bin/env fish" 0A | "#!/usr/bin/env fish " | "#!/usr/bin/env fish" 0D | "#!/usr/bin/env fish" 09

[Python script]
kind = python
extension = .py
mime = text/x-python3
0:18 = "#!/usr/bin/python" 0A | "#!/usr/bin/python " | "#!/usr/bin/python" 0D | "#!/usr/bin/python" 09 | "#!/usr/bin/python2" | "#!/usr/bin/python3"

[Python script]
kind = python
extension = .py
mime = text/x-python3
0:22 = "#!/usr/bin/env python" 0A | "#!/usr/bin/env python " | "#!/usr/bin/env python" 0D | "#!/usr/bin/env python" 09 | "#!/usr/bin/env python2" | "#!/usr/bin/env python3"

[Python script]
kind = python
extension = .py
mime = text/x-python3
0:24 = "#!/usr/local/bin/python" 0A | "#!/usr/local/bin/python " | "#!/usr/local/bin/python" 0D | "#!/usr/local/bin/python" 09 | "#!/usr/local/bin/python2" | "#!/usr/local/bin/python3"

[Perl script]
kind = perl
extension = .pl
mime = application/x-perl ; file says text/x-perl, an alias of it
0:16 = "#!/usr/bin/perl" 0A | "#!/usr/bin/perl " | "#!/usr/bin/perl" 0D | "#!/usr/bin/perl" 09 | "#!/usr/bin/perl5"

[Perl script]
kind = perl
extension = .pl
mime = application/x-perl ; file says text/x-perl, an alias of it
0:20 = "#!/usr/bin/env perl" 0A | "#!/usr/bin/env perl " | "#!/usr/bin/env perl" 0D | "#!/usr/bin/env perl" 09 | "#!/usr/bin/env perl5"

[Ruby script]
kind = ruby
extension = .rb
mime = application/x-ruby
0:16 = "#!/usr/bin/ruby" 0A | "#!/usr/bin/ruby " | "#!/usr/bin/ruby" 0D | "#!/usr/bin/ruby" 09

[Ruby script]
kind = ruby
extension = .rb
mime = application/x-ruby
0:20 = "#!/usr/bin/env ruby" 0A | "#!/usr/bin/env ruby " | "#!/usr/bin/env ruby" 0D | "#!/usr/bin/env ruby" 09

[Node.js script]
kind = javascript
extension = .js
mime = text/javascript ; registered; shared-mime-info lists it as an alias of application/javascript
0:16 = "#!/usr/bin/node" 0A | "#!/usr/bin/node " | "#!/usr/bin/node" 0D | "#!/usr/bin/node" 09

[Node.js script]
kind = javascript
extension = .js
mime = text/javascript ; registered; shared-mime-info lists it as an alias of application/javascript
0:20 = "#!/usr/bin/env node" 0A | "#!/usr/bin/env node " | "#!/usr/bin/env node" 0D | "#!/usr/bin/env node" 09

[PHP script]
kind = php
extension = .php
mime = application/x-php
0:15 = "#!/usr/bin/php" 0A | "#!/usr/bin/php " | "#!/usr/bin/php" 0D | "#!/usr/bin/php" 09

[PHP script]
kind = php
extension = .php
mime = application/x-php
0:19 = "#!/usr/bin/env php" 0A | "#!/usr/bin/env php " | "#!/usr/bin/env php" 0D | "#!/usr/bin/env php" 09

[Lua script]
kind = lua
extension = .lua
mime = text/x-lua
0:15 = "#!/usr/bin/lua" 0A | "#!/usr/bin/lua " | "#!/usr/bin/lua" 0D | "#!/usr/bin/lua" 09 | "#!/usr/bin/lua5"

[Lua script]
kind = lua
extension = .lua
mime = text/x-lua
0:19 = "#!/usr/bin/env lua" 0A | "#!/usr/bin/env lua " | "#!/usr/bin/env lua" 0D | "#!/usr/bin/env lua" 09 | "#!/usr/bin/env lua5"

[Tcl script]
extension = .tcl
mime = text/tcl ; file says text/x-tcl, an alias of it
0:16 = "#!/usr/bin/wish" 0A | "#!/usr/bin/wish " | "#!/usr/bin/wish" 0D | "#!/usr/bin/wish" 09 | "#!/usr/bin/wish8"

[Tcl script]
extension = .tcl
mime = text/tcl ; file says text/x-tcl, an alias of it
0:17 = "#!/usr/bin/tclsh" 0A | "#!/usr/bin/tclsh " | "#!/usr/bin/tclsh" 0D | "#!/usr/bin/tclsh" 09 | "#!/usr/bin/tclsh8"

[Tcl script]
extension = .tcl
mime = text/tcl ; file says text/x-tcl, an alias of it
0:21 = "#!/usr/bin/env tclsh" 0A | "#!/usr/bin/env tclsh " | "#!/usr/bin/env tclsh" 0D | "#!/usr/bin/env tclsh" 09 | "#!/usr/bin/env tclsh8"

[awk script]
extension = .awk
mime = application/x-awk
0:15 = "#!/usr/bin/awk" 0A | "#!/usr/bin/awk " | "#!/usr/bin/awk" 0D | "#!/usr/bin/awk" 09

[awk script]
extension = .awk
mime = application/x-awk
0:16 = "#!/usr/bin/gawk" 0A | "#!/usr/bin/gawk " | "#!/usr/bin/gawk" 0D | "#!/usr/bin/gawk" 09 | "#!/usr/bin/mawk" 0A | "#!/usr/bin/mawk " | "#!/usr/bin/mawk" 0D | "#!/usr/bin/mawk" 09

[awk script]
extension = .awk
mime = application/x-awk
0:19 = "#!/usr/bin/env awk" 0A | "#!/usr/bin/env awk " | "#!/usr/bin/env awk" 0D | "#!/usr/bin/env awk" 09

[sed script]
extension = .sed
mime = text/plain
0:11 = "#!/bin/sed" 0A | "#!/bin/sed " | "#!/bin/sed" 0D | "#!/bin/sed" 09

[sed script]
extension = .sed
mime = text/plain
0:15 = "#!/usr/bin/sed" 0A | "#!/usr/bin/sed " | "#!/usr/bin/sed" 0D | "#!/usr/bin/sed" 09

[Makefile script]
kind = makefile
extension = .mk
mime = text/x-makefile
0:16 = "#!/usr/bin/make" 0A | "#!/usr/bin/make " | "#!/usr/bin/make" 0D | "#!/usr/bin/make" 09

[R script]
extension = .R
mime = text/plain
0:19 = "#!/usr/bin/Rscript" 0A | "#!/usr/bin/Rscript " | "#!/usr/bin/Rscript" 0D | "#!/usr/bin/Rscript" 09

[R script]
extension = .R
mime = text/plain
0:23 = "#!/usr/bin/env Rscript" 0A | "#!/usr/bin/env Rscript " | "#!/usr/bin/env Rscript" 0D | "#!/usr/bin/env Rscript" 09

[PowerShell script]
kind = powershell
extension = .ps1
mime = text/plain
0:16 = "#!/usr/bin/pwsh" 0A | "#!/usr/bin/pwsh " | "#!/usr/bin/pwsh" 0D | "#!/usr/bin/pwsh" 09

[PowerShell script]
kind = powershell
extension = .ps1
mime = text/plain
0:20 = "#!/usr/bin/env pwsh" 0A | "#!/usr/bin/env pwsh " | "#!/usr/bin/env pwsh" 0D | "#!/usr/bin/env pwsh" 09

; The same with a blank after "#!", which older systems wrote.
[Bash script]
kind = shell
extension = .sh
mime = application/x-shellscript
0:13 = "#! /bin/bash" 0A | "#! /bin/bash " | "#! /bin/bash" 0D | "#! /bin/bash" 09

[Python script]
kind = python
extension = .py
mime = text/x-python3
0:19 = "#! /usr/bin/python" 0A | "#! /usr/bin/python " | "#! /usr/bin/python" 0D | "#! /usr/bin/python" 09 | "#! /usr/bin/python2" | "#! /usr/bin/python3"

[Perl script]
kind = perl
extension = .pl
mime = application/x-perl ; file says text/x-perl, an alias of it
0:17 = "#! /usr/bin/perl" 0A | "#! /usr/bin/perl " | "#! /usr/bin/perl" 0D | "#! /usr/bin/perl" 09 | "#! /usr/bin/perl5"

[Python script]
kind = python
extension = .py
mime = text/x-python3
0:23 = "#! /usr/bin/env python" 0A | "#! /usr/bin/env python " | "#! /usr/bin/env python" 0D | "#! /usr/bin/env python" 09 | "#! /usr/bin/env python2" | "#! /usr/bin/env python3"

; PHP pages open with the PHP tag.
[PHP script]
kind = php
extension = .php
mime = application/x-php
0:6 = "<?php" 0A | "<?php " | "<?php" 0D | "<?php" 09

; DOS and Windows batch files nearly always start by turning echo off.
[DOS batch file]
kind = batch
extension = .bat
mime = application/x-msdos-program
0:9 = "@echo off" | "@ECHO OFF" | "@Echo Off" | "@Echo off"

; Any other interpreter line is still a script, just not one of a known language.
#last_start
[Interpreter script]
kind = text
extension = !
mime = text/plain
0:3 = "#!/" | "#! "
#last_end
