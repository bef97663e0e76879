#!/usr/bin/wish8
# sample
