#!/usr/bin/gawk
# sample
