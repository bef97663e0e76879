#!/usr/bin/node
# sample
