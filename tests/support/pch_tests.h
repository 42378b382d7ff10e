// Precompiled header shared by the test executables.
#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <optional>
#include <string>
#include <vector>
