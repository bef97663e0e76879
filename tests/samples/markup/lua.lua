#!/usr/bin/lua5.4
# sample
