#!/usr/bin/bash
# sample
