#! /usr/bin/env python3
# sample
