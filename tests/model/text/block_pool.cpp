// The model has no pool to hold (see block_pool.h beside this file).
#include "text/block_pool.h"
