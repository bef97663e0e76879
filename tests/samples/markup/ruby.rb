#!/usr/bin/ruby
# sample
