#!/usr/bin/env zsh
# sample
