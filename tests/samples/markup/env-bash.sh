#!/usr/bin/env bash
# sample
