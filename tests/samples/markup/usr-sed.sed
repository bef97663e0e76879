#!/usr/bin/sed
# sample
