#pragma once

#include <QByteArray>

namespace kzr::data {
class Table;
}

namespace kzr::reports {

// The colours of a library as a CxF3 document: per colour an object with its name and place (Id
// from 1), its L*a*b* (D50, 2°) as a ColorCIELab value, and its other values (dE, D-Tol, the
// densities C, M, Y, K and the description) as tags named like the library's fields.
QByteArray libraryCxf(const data::Table &colours);

} // namespace kzr::reports
