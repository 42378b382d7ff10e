// Precompiled header of the application library.
#pragma once
#include "pch_domain.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
