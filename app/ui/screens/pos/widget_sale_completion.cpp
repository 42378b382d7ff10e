#include "ui/screens/pos/widget_sale_completion.h"
