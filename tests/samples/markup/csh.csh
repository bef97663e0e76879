#!/bin/csh
# sample
