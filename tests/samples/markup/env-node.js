#!/usr/bin/env node
# sample
