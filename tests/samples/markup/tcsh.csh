#!/bin/tcsh
# sample
