#!/usr/bin/env pwsh
# sample
