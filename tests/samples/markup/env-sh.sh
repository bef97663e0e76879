#!/usr/bin/env sh
# sample
