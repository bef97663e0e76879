#!/usr/bin/php
# sample
