# shellcheck shell=bash
# The option sets kivra is timed under, by name and as arguments (an empty
# string: the defaults). Sourced by bench/run.sh and bench/compare_outputs.sh.
# shellcheck disable=SC2034  # used by the scripts that source this file
benchOptionNames=("defaults" "-n3 -t4 -s -e" "-n2 -f30:60:4")
benchOptionArgs=("" "-n3 -t4 -s -e" "-n2 -f30:60:4")
