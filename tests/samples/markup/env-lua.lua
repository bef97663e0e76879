#!/usr/bin/env lua5.4
# sample
