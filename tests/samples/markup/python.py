#!/usr/bin/python3
# sample
