// Precompiled header shared by the benchmarks.
#pragma once
#include "pch_domain.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QObject>
#include <QTimer>
