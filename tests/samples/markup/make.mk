#!/usr/bin/make
# sample
