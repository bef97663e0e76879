#!/usr/bin/env awk
# sample
