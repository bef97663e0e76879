#! /usr/bin/perl
# sample
