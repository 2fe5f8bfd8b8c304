#include "app/u1zintra.h"
