#pragma once

// Rounds to the nearest integer, halves to the even neighbour (12.5 -> 12,
// 13.5 -> 14, -2.5 -> -2), as the program rounds every scaled size and
// every view position.
int RoundHalfEven(double value);
