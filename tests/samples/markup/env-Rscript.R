#!/usr/bin/env Rscript
# sample
