#!/usr/bin/fish
# sample
