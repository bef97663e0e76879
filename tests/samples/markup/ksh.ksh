#!/bin/ksh
# sample
