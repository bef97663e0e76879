#!/usr/bin/tclsh8
# sample
