#!/usr/bin/env ksh
# sample
