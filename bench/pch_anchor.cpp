// Gives the benchmarks' precompiled header a target to be built with.
