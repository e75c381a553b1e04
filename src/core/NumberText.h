#pragma once

#include <QString>

namespace kzr::core {

// A number as the windows show it: fixed-point with `decimals` decimals, the user's decimal
// separator, no group separator; a value that rounds to zero never shows a minus sign.
QString fixedText(double value, int decimals);

} // namespace kzr::core
