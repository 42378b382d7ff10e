#pragma once

// The operator is a domain record; this header stays for the counter rules.
#include "domain/counter/counter_operator.h"
