#!/usr/bin/env php
# sample
