#!/bin/sed
# sample
