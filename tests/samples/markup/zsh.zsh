#!/bin/zsh
# sample
