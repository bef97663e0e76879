#! /bin/sh
# sample
