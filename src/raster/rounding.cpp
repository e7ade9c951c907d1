#include "raster/rounding.h"

#include <cmath>

// Worked out from the floor rather than left to std::nearbyint, whose
// result follows the floating-point environment's rounding mode.
int RoundHalfEven(double value)
{
    const double floor = std::floor(value);
    const double fraction = value - floor;
    double rounded = floor;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0))
        rounded = floor + 1;
    return static_cast<int>(rounded);
}
