#!/usr/bin/Rscript
# sample
