#!/usr/bin/pwsh
# sample
