#!/usr/bin/awk
# sample
