#pragma once
// The C library's decimal conversions as the stored files and the launch record expect them,
// independent of the process locale.

#include <QStringView>

namespace blockdock {

// Leading blanks and a sign are allowed, parsing stops at the first non-digit, no digits give 0.
// Values outside the 32-bit range clamp to its ends.
int DecimalToInt(QStringView text);

// Leading blanks, a sign, digits with an optional '.' fraction and exponent; the longest prefix
// that forms a number counts, and no number gives 0.
double DecimalToDouble(QStringView text);

} // namespace blockdock
