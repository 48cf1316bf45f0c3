// The presenter's whole view of a window: a brush colour and a rectangle fill,
// as the one paint vocabulary gives them (TRect, TPaintCanvas).
#pragma once

#include "color.h"
#include "common/paint.h"
