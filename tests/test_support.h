// Forwarding header: tests include "test_support.h"; the helpers live in support/.
#pragma once
#include "support/test_support.h"
