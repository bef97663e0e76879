#!/usr/bin/env perl5
# sample
