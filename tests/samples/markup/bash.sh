#!/bin/bash
# sample
