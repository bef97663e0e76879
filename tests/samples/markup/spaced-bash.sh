#! /bin/bash
# sample
