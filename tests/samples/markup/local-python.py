#!/usr/local/bin/python3
# sample
