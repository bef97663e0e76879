#!/usr/bin/env fish
# sample
