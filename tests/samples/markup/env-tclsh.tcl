#!/usr/bin/env tclsh8
# sample
