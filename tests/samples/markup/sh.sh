#!/bin/sh
# sample
