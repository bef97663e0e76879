#!/usr/bin/env ruby
# sample
