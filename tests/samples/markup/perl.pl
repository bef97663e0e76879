#!/usr/bin/perl -w
# sample
